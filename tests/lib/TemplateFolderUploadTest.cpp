// The folder upload of the library object against the simulated design service and picture host:
// which files count, how code is rewritten, how the region's custom modules are reused or replaced,
// and when the call may report the area as done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "StderrCapture.h"
#include "TemplateFolderUpload.h"
#include "Tessamo.h"
#include "marketsim/DesignPages.h"
#include "marketsim/PictureUploadPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/net.h"
#include "platform/text.h"

namespace {

using marketsim::ShopModule;
using marketsim::ShopSection;

// Wide reads ANSI code-page bytes into UTF-16, as the library takes its paths. Gbk turns this
// file's UTF-8 literals into that code page, as the template code files are stored.
std::u16string Wide(const std::string& ansi) { return plat::text::AnsiToUtf16(ansi); }
std::string Gbk(const std::string& utf8) { return plat::text::Utf8ToAnsi(utf8); }

// IsTemplatePicture looks only at the last part of the path. A picture marker in a folder name, as
// in shop.gif, does not count, while one anywhere in the file name does.
TEST(TemplatePicture, TestsTheFileNameOnly) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"/t/main/top.jpg", true},
        {u"/t/main/LOGO.PNG", true},          // lower-cased before the test
        {u"/t/main/photo.jpg.bak", true},     // a substring test, not an extension test
        {u"/t/main/icon.ico", true},
        {u"/t/main/code.txt", false},
        {u"/t/shop.gif/main/notes.md", false},  // a folder name in the path does not make a picture
        {u"/t/main/readme", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateFolderUpload::IsTemplatePicture(c.first), c.second) << plat::text::Utf16ToUtf8(c.first);
}

// A logged-in standard-edition shop whose design page holds a head, a body with "main" and "sub"
// regions and a foot, served by the simulator; the library object knows the design address and
// the shop id, as after SetDesignUrl and GetShopVersion.
class TemplateFolderUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        setenv("XDG_CONFIG_HOME", m_files.PathOf("config").c_str(), 1);   // default host names
        setenv("ORNAVEL_UNATTENDED", "yes", 1);
        {
            // Every read or write of the shop in this fixture holds its lock, because the design
            // and picture pages installed below are given the same shop object.
            auto lock = m_shop.Lock();
            m_shop.loggedIn = true;
            // Head and foot modules exist for the design page only. Region reads the body section,
            // so they never show up in an expectation.
            m_shop.AddModule(Module(ShopSection::Head, "main", "2", ""));
            m_shop.AddModule(Module(ShopSection::Foot, "main", "4", ""));
        }
        ASSERT_TRUE(m_server.Start());
        // From here on, requests to the real host names arrive at this server, which is what
        // RequestsTo counts by host name.
        marketsim::PointProxyAt(m_server);
        marketsim::InstallDesignPages(m_server, m_shop);
        marketsim::InstallPictureUploadPages(m_server, m_shop);
        // The cookie store is process-wide. It is emptied first and then holds only this shop's
        // session cookie for every taobao.com host, so design requests are made as the logged-in
        // shop.
        plat::net::cookies::Clear();
        plat::net::cookies::Add("wangpu.taobao.com", m_shop.SessionCookie() +
                                                         "; domain=.taobao.com; path=/");
        m_library.m_designUrl = u"http://wangpu.taobao.com/design.htm";
        m_library.m_shopId = Wide(m_shop.shopId);
    }

    // Stopping the server and emptying the cookie store keeps the next test from seeing this one's
    // session.
    void TearDown() override {
        m_server.Stop();
        plat::net::cookies::Clear();
    }

    static ShopModule Module(ShopSection section, const std::string& region, const std::string& prototypeId,
                             const std::string& content) {
        return marketsim::MakeModule(section, region, prototypeId, std::string(), content);
    }

    // Adds body modules in layout order; returns their ids.
    std::vector<std::string> AddBody(const std::vector<ShopModule>& modules) {
        auto lock = m_shop.Lock();
        std::vector<std::string> ids;
        for (const ShopModule& module : modules) ids.push_back(m_shop.AddModule(module).id);
        return ids;
    }

    // "prototype:content" of the region's body modules, in layout order.
    std::vector<std::string> Region(const std::string& region) {
        auto lock = m_shop.Lock();
        std::vector<std::string> words;
        for (marketsim::ShopModule* module : m_shop.ModulesIn(ShopSection::Body, region))
            words.push_back(module->prototypeId + ":" + module->content);
        return words;
    }

    std::string PictureUrl(const std::string& name) {
        auto lock = m_shop.Lock();
        for (const marketsim::ShopPicture& picture : m_shop.pictures)
            if (picture.name == name) return picture.url;
        return "(no picture " + name + ")";
    }

    std::vector<std::string> PictureNames() {
        auto lock = m_shop.Lock();
        std::vector<std::string> names;
        for (const marketsim::ShopPicture& picture : m_shop.pictures) names.push_back(picture.name);
        return names;
    }

    // Each request to /jsonResult.htm counts as one layout save. The tests expect one only when
    // modules had to be added to the region.
    size_t LayoutSaves() const { return m_server.RequestsTo("wangpu.taobao.com", "/jsonResult.htm").size(); }

    // Writes a code file in the code page the templates use.
    void Code(const std::string& name, const std::string& utf8) { m_files.Write(name, Gbk(utf8)); }

    // As the library object's folder-upload slot makes it.
    TemplateFolderUpload FolderUpload() {
        // The library object is passed by pointer, so state the call leaves, such as
        // m_lastUploadState, lands on m_library and can be checked afterwards.
        return TemplateFolderUpload(m_library.m_designUrl, m_library.m_shopId, &m_library);
    }

    int Upload(const std::string& folder, bool sub, bool replace) {
        // Returns 1 when the area is reported done and 0 otherwise. sub selects the "sub" region
        // instead of "main", and replace swaps the region's modules before the code is written.
        return FolderUpload().Run(Wide(m_files.PathOf(folder)), sub, replace);
    }

    ScratchFolder m_files;
    marketsim::Shop m_shop;
    marketsim::Server m_server;   // after the shop: stopped before the shop goes
    Tessamo m_library;
};

TEST_F(TemplateFolderUploadTest, CodeIsRewrittenAndWrittenIntoTheFirstEmptyModules) {
    // Modules one and three-to-five are prototype 3, and only the first of them has content. a.txt
    // goes into the second module. The prototype-6 module is passed over, b.txt goes into the
    // fourth module, and the fifth stays empty.
    AddBody({Module(ShopSection::Body, "main", "3", "<p>kept</p>"), Module(ShopSection::Body, "main", "3", ""),
             Module(ShopSection::Body, "main", "6", ""), Module(ShopSection::Body, "main", "3", ""),
             Module(ShopSection::Body, "main", "3", "")});
    ASSERT_FALSE(m_files.MakePicture("main/logo.gif").empty());
    // Both lower-case references to logo.gif become the uploaded address; the upper-case one is
    // left exactly as written.
    Code("main/a.txt", "<img src=\"logo.gif\"><img src=\"logo.gif\"><img src=\"LOGO.GIF\">");
    // The two braced placeholders become the shop's address and its id.
    Code("main/b.txt", "<a href=\"{店铺URL}/list\">店铺{店铺ID}</a>");
    Code("main/NOTES.TXT", "<p>not code</p>");   // neither code nor picture
    m_files.MakeFolder("main/inner.jpg");        // folders are not entered or uploaded

    ASSERT_EQ(Upload("main", false, false), 1);

    // Only the one picture file is uploaded, named ornamain plus its file name. The folder
    // inner.jpg and the upper-case NOTES.TXT add nothing.
    EXPECT_EQ(PictureNames(), std::vector<std::string>{"ornamainlogo.gif"});
    const std::string logo = PictureUrl("ornamainlogo.gif");
    const std::vector<std::string> expected = {
        "3:<p>kept</p>",
        "3:<img src=\"" + logo + "\"><img src=\"" + logo + "\"><img src=\"LOGO.GIF\">",
        "6:",
        "3:<a href=\"http://shop57301428.taobao.com/list\">店铺57301428</a>",
        "3:",
    };
    EXPECT_EQ(Region("main"), expected);
    EXPECT_EQ(LayoutSaves(), 0u) << "enough empty modules: the layout stays as it is";
}

TEST_F(TemplateFolderUploadTest, MissingModulesAreAddedAtTheFrontOfTheRegion) {
    AddBody({Module(ShopSection::Body, "main", "3", "<p>kept</p>"), Module(ShopSection::Body, "main", "3", "")});
    Code("main/1.txt", "<p>one</p>");
    Code("main/2.txt", "<p>two</p>");
    Code("main/3.txt", "<p>three</p>");

    // Three texts need three empty modules and the region has one. Two modules are added at the
    // front in a single layout save, and the texts then fill the empty ones in order. So kept
    // slides to third place and the old empty module takes the third text.
    ASSERT_EQ(Upload("main", false, false), 1);

    const std::vector<std::string> expected = {"3:<p>one</p>", "3:<p>two</p>", "3:<p>kept</p>", "3:<p>three</p>"};
    EXPECT_EQ(Region("main"), expected);
    EXPECT_EQ(LayoutSaves(), 1u);
}

TEST_F(TemplateFolderUploadTest, ReplaceSwapsTheLeftAreaForFreshModulesAndNamesItsPictures) {
    // With sub set, the "left" folder goes to the sub region. replace drops all three old sub
    // modules, the one with content included, leaving a prototype-3 module with the code and an
    // empty prototype-6 module.
    AddBody({Module(ShopSection::Body, "main", "3", "<p>main</p>"), Module(ShopSection::Body, "sub", "6", ""),
             Module(ShopSection::Body, "sub", "3", "<p>old left</p>"), Module(ShopSection::Body, "sub", "3", "")});
    ASSERT_FALSE(m_files.MakePicture("left/side.png", "blue").empty());
    Code("left/code.txt", "<img src=\"side.png\">");

    ASSERT_EQ(Upload("left", true, true), 1);

    // The picture name comes from the folder: ornaleft plus the file name, where the main folder
    // gave ornamain.
    EXPECT_EQ(PictureNames(), std::vector<std::string>{"ornaleftside.png"});
    const std::vector<std::string> left = {"3:<img src=\"" + PictureUrl("ornaleftside.png") + "\">", "6:"};
    EXPECT_EQ(Region("sub"), left);
    EXPECT_EQ(Region("main"), std::vector<std::string>{"3:<p>main</p>"});
}

TEST_F(TemplateFolderUploadTest, AFailedModuleSaveMeansTheAreaIsNotDone) {
    AddBody({Module(ShopSection::Body, "main", "3", ""), Module(ShopSection::Body, "main", "3", "")});
    Code("main/1.txt", "<p>one</p>");
    Code("main/2.txt", "<p>two</p>");
    // Only the first module save fails, with status 500. The second text is still written, yet the
    // call reports 0.
    m_server.AddFault("wangpu.taobao.com", "/common/edit_module.htm",
                      marketsim::Fault{marketsim::FaultKind::Status, 500, 1});

    EXPECT_EQ(Upload("main", false, false), 0);
    EXPECT_EQ(Region("main"), (std::vector<std::string>{"3:", "3:<p>two</p>"}));
}

TEST_F(TemplateFolderUploadTest, TooFewModulesOrNoCodeIsNotDone) {
    AddBody({Module(ShopSection::Body, "main", "3", "")});
    // A folder that does not exist gives 0, even with replace set, and the layout is left
    // untouched.
    EXPECT_EQ(Upload("nothing-here", false, true), 0);
    EXPECT_EQ(LayoutSaves(), 0u) << "a folder that cannot be listed must not touch the layout";

    m_files.MakeFolder("empty");
    // An existing folder that holds no files also gives 0.
    EXPECT_EQ(Upload("empty", false, false), 0);

    // The layout save is refused, so one text finds no module.
    m_server.AddFault("wangpu.taobao.com", "/jsonResult.htm", marketsim::Fault{marketsim::FaultKind::Status, 500, -1});
    Code("main/1.txt", "<p>one</p>");
    Code("main/2.txt", "<p>two</p>");
    // There is one module and two texts. The first text is written and the second has nowhere to
    // go, so the area is not done.
    EXPECT_EQ(Upload("main", false, false), 0);
    EXPECT_EQ(Region("main"), std::vector<std::string>{"3:<p>one</p>"});
}

TEST_F(TemplateFolderUploadTest, RefusedPictureStopsBeforeAnyModuleIsWritten) {
    AddBody({Module(ShopSection::Body, "main", "3", "")});
    ASSERT_FALSE(m_files.MakePicture("main/a.jpg").empty());
    ASSERT_FALSE(m_files.MakePicture("main/b.jpg").empty());
    // With the picture host refusing, a.jpg fails first. The call returns before b.jpg is tried or
    // the code module is touched.
    Code("main/code.txt", "<img src=\"a.jpg\"><img src=\"b.jpg\">");
    {
        auto lock = m_shop.Lock();
        m_shop.pictureUploadRefusal = "图片空间已满";
    }

    // The library reports the failure as message box text on stderr, which is captured here and
    // searched.
    StderrCapture capture;
    EXPECT_EQ(Upload("main", false, false), 0);
    const std::string output = capture.Stop();

    EXPECT_NE(output.find("message box: 错误: 上传文件 " + m_files.PathOf("main/a.jpg") + " 出错，错误原因-图片空间已满.\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("b.jpg"), std::string::npos) << "the first failure ends the call";
    EXPECT_EQ(Region("main"), std::vector<std::string>{"3:"});
}

TEST_F(TemplateFolderUploadTest, PictureGoneBeforeItsUploadShowsAnEmptyReason) {
    StderrCapture capture;
    // gone.jpg is never created, so the upload stops before any request and reports an empty
    // reason.
    const std::u16string address =
        FolderUpload().UploadTemplatePicture(Wide(m_files.PathOf("gone.jpg")), u"ornamain");
    const std::string output = capture.Stop();
    EXPECT_TRUE(address.empty());
    EXPECT_EQ(m_library.m_lastUploadState, -1);
    EXPECT_NE(output.find("上传文件 " + m_files.PathOf("gone.jpg") + " 出错，错误原因-.\n"), std::string::npos) << output;
    EXPECT_TRUE(m_server.RequestsTo(marketsim::kPictureHost, marketsim::kLibraryPictureUploadPath).empty());
}

}  // namespace
