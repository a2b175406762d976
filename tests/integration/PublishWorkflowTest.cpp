// Whole publishes against the simulated marketplace: a support-edition shop (the program's own
// procedures) and a standard-edition shop (the library's folder upload), which boxes enable which
// steps, a seller who is not logged in, a package without shop sign, and the old-editor offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PublishFixture.h"
#include "StderrCapture.h"

namespace publish_test {
namespace {

using marketsim::HttpRequest;

// Fixture for whole publishes, with helpers that put an earlier publish's leftovers into the shop
// and read the shop's state back as sorted or formatted text for exact comparison.
class PublishWorkflow : public PublishFixture {
protected:
    // Leftovers of an earlier publish in the picture space, one per area, and a picture of the
    // seller's own; three categories; three products to be sorted.
    void GiveShopHistory() {
        auto lock = m_shop.Lock();
        // Three names carry the ornamain, ornaleft and ornaclass prefixes of earlier publishes;
        // mylogo.jpg has none and must still be there after every publish.
        for (const char* name : {"ornamainold.jpg", "ornaleftold.png", "ornaclassold.gif", "mylogo.jpg"})
            m_shop.AddPicture(name, "old");
        m_shop.categories.push_back({"12", Utf8("旧分类"), "", ""});
        m_shop.categories.push_back({"3", Utf8("旧分类二"), "", ""});
        // Category 45 is a child of 12, so the deletion of all categories has to reach a
        // sub-category.
        m_shop.categories.push_back({"45", Utf8("旧子分类"), "12", ""});
        // The products' names are what the sorting step sees; ExpectCategoriesOfPackage gives the
        // category each must end in.
        m_shop.AddProduct("5001", Utf8("纯棉衣服女"));
        m_shop.AddProduct("5002", Utf8("长袖上衣"));
        m_shop.AddProduct("5003", Utf8("运动鞋子"));
    }

    std::vector<std::string> PictureNames() {
        auto lock = m_shop.Lock();
        std::vector<std::string> names;
        for (const auto& picture : m_shop.pictures) names.push_back(picture.name);
        // Sorting by bytes makes the comparison independent of upload order. Example:
        // "ornaclass衣服-上衣.jpg" sorts before "ornaclass衣服.jpg" because "-" (0x2D) is below "."
        // (0x2E).
        std::sort(names.begin(), names.end());
        return names;
    }

    // Category names of each product.
    std::vector<std::string> ProductCategories() {
        auto lock = m_shop.Lock();
        std::vector<std::string> lines;
        for (const auto& product : m_shop.products) {
            std::string line = product.id + ":";
            for (const auto& id : product.categoryIds)
                if (const marketsim::ShopCategory* category = m_shop.FindCategory(id)) line += " " + category->name;
            lines.push_back(line);
        }
        return lines;
    }

    // The categories step logs the same lines in both editions, so tests append these after the
    // lines of the other areas.
    std::vector<std::string> CategoryLogLines() const {
        return {"正在删除所有分类图片", "正在删除所有分类", "正在上传 衣服.jpg", "正在上传 衣服-上衣.jpg",
                "正在上传 鞋子.png", "上传分类成功", "正在为宝贝归类...",
                "完成宝贝归类,分类需要10分钟左右才能生效。"};
    }

    void ExpectCategoriesOfPackage() {
        // A sub-category's entry is indented by two blanks, and each entry ends with the address
        // of its uploaded picture.
        EXPECT_EQ(Categories(), (std::vector<std::string>{
                                    Utf8("衣服<") + PictureUrl(Utf8("ornaclass衣服.jpg")),
                                    Utf8("  衣服-上衣<") + PictureUrl(Utf8("ornaclass衣服-上衣.jpg")),
                                    Utf8("鞋子<") + PictureUrl(Utf8("ornaclass鞋子.png")),
                                }));
        EXPECT_EQ(ProductCategories(), (std::vector<std::string>{"5001: " + Utf8("衣服"), "5002: " + Utf8("衣服-上衣"),
                                                                  "5003: " + Utf8("鞋子")}));
    }

    // The shop front address holds the shop id in its host name; a number follows "?t=".
    std::string ShopFrontPrefix() const { return "http://shop57301428.taobao.com?t="; }
};

TEST_F(PublishWorkflow, SupportEditionShopGetsEveryAreaFromTheProgramsOwnProcedures) {
    GiveShopModules(0);
    GiveShopHistory();
    WriteFullPackage();

    // All four boxes ticked; 1 means the publish succeeded.
    ASSERT_EQ(Publish(true, true, true, true), 1);

    // Order matters: shop sign (logged with its full path), main page pictures deleted then
    // uploaded (logged by bare name), main module saved, left area, then the category lines.
    std::vector<std::string> log = {"正在上传 " + Package() + "/head/head.gif",
                                    "正在删除所有主页面图片",
                                    "正在上传 logo.gif",
                                    "正在上传 top.jpg",
                                    "正在修改主页面",
                                    "正在更新左侧自定义区...",
                                    "正在上传 side.png",
                                    "完成左侧自定义区。"};
    for (const std::string& line : CategoryLogLines()) log.push_back(line);
    // Compared whole, so an extra, missing or reordered log line fails.
    EXPECT_EQ(LogLinesWritten(), log);

    {
        auto lock = m_shop.Lock();
        EXPECT_TRUE(m_shop.shopSign.bytes == ScratchFolder::Read(Package() + "/head/head.gif"));
        EXPECT_EQ(m_shop.shopSign.fileName, "head.gif");
        EXPECT_EQ(m_shop.shopSign.height, "150");
        EXPECT_EQ(m_shop.themeId, "7");
        EXPECT_TRUE(m_shop.published);
    }
    // Main: each line ends in CR LF (form encoding sends white space as "+", so the shop keeps
    // blanks), pictures and placeholders replaced. Left: lines joined, the placeholder kept. The support edition gets a recommendation module at the top of the left
    // column (categories ticked).
    EXPECT_EQ(Region("main"), (std::vector<std::string>{
                                  "3:<img src=\"" + PictureUrl("ornamaintop.jpg") +
                                      "\">  <a href=\"http://shop57301428.taobao.com\">57301428</a><img src=\"" +
                                      PictureUrl("ornamainlogo.gif") + "\">  ",
                                  "6:"}));
    // Left column: the added "6:" module first, then the code module, its lines joined without
    // blanks and its placeholder left as written.
    EXPECT_EQ(Region("sub"), (std::vector<std::string>{
                                 "6:", "3:<img src=\"" + PictureUrl("ornaleftside.png") + "\">" +
                                           Utf8("<p>{店铺ID}左侧</p>")}));
    // Earlier publishes' pictures are gone, the seller's own stays.
    EXPECT_EQ(PictureNames(), (std::vector<std::string>{
                                  "mylogo.jpg", Utf8("ornaclass衣服-上衣.jpg"), Utf8("ornaclass衣服.jpg"),
                                  Utf8("ornaclass鞋子.png"), "ornaleftside.png", "ornamainlogo.gif",
                                  "ornamaintop.jpg"}));
    ExpectCategoriesOfPackage();

    ASSERT_EQ(m_shopPages.size(), 1u);
    // rfind from position 0 is a starts-with test.
    EXPECT_EQ(m_shopPages[0].rfind(ShopFrontPrefix(), 0), 0u) << m_shopPages[0];
    const std::string number = m_shopPages[0].substr(ShopFrontPrefix().size());
    EXPECT_FALSE(number.empty());
    // After the prefix only decimal digits, at most five of them, and no more than 32767.
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    ASSERT_LE(number.size(), 5u) << number;
    EXPECT_LE(std::stol(number), 32767) << "the cache-defeating number is at most 32767";
}

// The program's client, the library's clients and each picture's uploader all send over the one
// connection kept for each host.
TEST_F(PublishWorkflow, WholePublishOpensOneConnectionPerHost) {
    // GiveShopModules(1) is the standard-edition setup, so the library's clients send requests as
    // well as the program's own.
    GiveShopModules(1);
    GiveShopHistory();
    WriteFullPackage();
    // Connections are counted from here, so any made before the publish are not included.
    const size_t before = m_server.ConnectionsAccepted();

    ASSERT_EQ(Publish(true, true, true, true), 1);

    std::set<std::string> hosts;
    for (const HttpRequest& request : m_server.Requests()) hosts.insert(request.host);
    const size_t requests = m_server.Requests().size();
    // More than three requests per host on average, so one connection per host shows real reuse
    // rather than one request each.
    ASSERT_GT(requests, 3 * hosts.size()) << "a publish sends several requests to each host";
    EXPECT_EQ(m_server.ConnectionsAccepted() - before, hosts.size()) << requests << " requests";
}

TEST_F(PublishWorkflow, StandardEditionShopHasTheLibraryUploadMainPageAndLeftArea) {
    GiveShopModules(1);
    GiveShopHistory();
    WriteFullPackage();

    ASSERT_EQ(Publish(true, true, true, true), 1);

    // The program reads no main or left code in this edition: no main page uploads or save are
    // logged, but the main page picture deletion and the left area's closing line still are.
    std::vector<std::string> log = {"正在上传 " + Package() + "/head/head.gif", "正在删除所有主页面图片",
                                    "完成左侧自定义区。"};
    for (const std::string& line : CategoryLogLines()) log.push_back(line);
    EXPECT_EQ(LogLinesWritten(), log) << "no main or left code is read by the program";

    // The library keeps the code file's line ends and fills placeholders in both areas; the left
    // area's custom modules are replaced by a fresh one.
    EXPECT_EQ(Region("main"), (std::vector<std::string>{
                                  "3:<img src=\"" + PictureUrl("ornamaintop.jpg") +
                                      "\">  <a href=\"http://shop57301428.taobao.com\">57301428</a><img src=\"" +
                                      PictureUrl("ornamainlogo.gif") + "\">  ",
                                  "6:"}));
    // One fresh module replaces the left area's custom modules; its line ends arrive as blanks and
    // its placeholder is filled, unlike the support edition.
    EXPECT_EQ(Region("sub"), (std::vector<std::string>{"3:<img src=\"" + PictureUrl("ornaleftside.png") + "\">  " +
                                                       Utf8("<p>57301428左侧</p>  ")}));
    // The library's pictures went through its own upload page; the left area's old pictures were
    // deleted before it uploaded new ones.
    EXPECT_EQ(m_server.RequestsTo(kPictureHost, "/json/addPictureByActiveX.htm").size(), 3u);
    // The program's own uploader sends only the three category pictures; the area pictures go
    // through the library's page.
    EXPECT_EQ(m_server.RequestsTo(kPictureHost, "/picture/uploadForActiveX.htm").size(), 3u) << "category pictures";
    EXPECT_EQ(PictureNames(), (std::vector<std::string>{
                                  "mylogo.jpg", Utf8("ornaclass衣服-上衣.jpg"), Utf8("ornaclass衣服.jpg"),
                                  Utf8("ornaclass鞋子.png"), "ornaleftside.png", "ornamainlogo.gif",
                                  "ornamaintop.jpg"}));
    ExpectCategoriesOfPackage();
    auto lock = m_shop.Lock();
    EXPECT_EQ(m_shop.themeId, "7");
    EXPECT_TRUE(m_shop.published);
    EXPECT_FALSE(m_shop.shopSign.bytes.empty());
}

// One combination of the four boxes and the reason shown in failure messages.
struct BoxesCase {
    const char* why;
    bool mainPage, categories, shopSign, leftArea;
};

TEST_F(PublishWorkflow, EachBoxEnablesItsOwnStepsOnly) {
    const BoxesCase cases[] = {
        {"all four", true, true, true, true},
        {"none: only the publish", false, false, false, false},
        {"main page alone (and the theme colour)", true, false, false, false},
        {"categories alone", false, true, false, false},
        {"shop sign alone", false, false, true, false},
        {"left area alone", false, false, false, true},
    };
    for (const BoxesCase& c : cases) {
        SCOPED_TRACE(c.why);
        marketsim::Shop& shop = m_shop;
        {
            // Everything a publish changes is reset so each case starts from the same shop;
            // modules are cleared here and given again below.
            auto lock = shop.Lock();
            shop.modules.clear();
            shop.pictures.clear();
            shop.categories.clear();
            shop.products.clear();
            shop.shopSign = marketsim::ShopSign();
            shop.themeId.clear();
            shop.published = false;
        }
        GiveShopModules(0);
        GiveShopHistory();
        WriteFullPackage();
        // Requests and opened shop pages are cleared so each case's checks see only its own
        // publish.
        m_server.ClearRequests();
        m_shopPages.clear();
        // A fresh CUpLoad for each case, so no case reuses a design page read by an earlier one.
        CUpLoad upload(m_library, &m_log, m_window);

        ASSERT_EQ(upload.UploadTemplate(Package(), c.mainPage, c.categories, c.shopSign, c.leftArea), 1);
        // Messages posted during the upload are delivered before the opened shop pages are
        // counted.
        plat::messages::DeliverPending();

        auto lock = shop.Lock();
        EXPECT_EQ(!shop.shopSign.bytes.empty(), c.shopSign);
        EXPECT_EQ(!shop.FindModule("201")->content.empty(), c.mainPage);
        EXPECT_EQ(shop.themeId == "7", c.mainPage) << "the theme colour goes with the main page";
        EXPECT_EQ(!shop.FindModule("203")->content.empty(), c.leftArea);
        // The old category 12 is gone only when the categories box was ticked.
        EXPECT_EQ(shop.FindCategory("12") == nullptr, c.categories);
        // Without the design page there is no token, and the marketplace refuses the publish.
        EXPECT_EQ(shop.published, c.mainPage || c.categories || c.shopSign || c.leftArea);
        // The shop front is opened once in every case, even with no box ticked.
        EXPECT_EQ(m_shopPages.size(), 1u);
        lock.unlock();
        if (!c.mainPage && !c.categories && !c.shopSign && !c.leftArea) {
            // With no box ticked the design page is never read: the publish POST is the only
            // request.
            EXPECT_EQ(RequestLines(), (std::vector<std::string>{"POST wangpu.taobao.com /shop/design.htm"}));
            EXPECT_EQ(m_shopPages[0].rfind("http://shop.taobao.com?t=", 0), 0u)
                << "no design page read: the shop id is not known";
        }
    }
}

TEST_F(PublishWorkflow, LaterPublishesReuseTheDesignPageOfTheFirst) {
    GiveShopModules(1);
    WriteFullPackage();
    // The first publish reads the design page.
    ASSERT_EQ(Publish(true, false, false, false), 1);
    m_server.ClearRequests();
    // The second publish, with the same CUpLoad, does not read it again: its only request to
    // /shop/design.htm is the publish POST.
    ASSERT_EQ(Publish(true, true, false, false), 1);
    const std::vector<HttpRequest> designPage = m_server.RequestsTo(kDesignHost, "/shop/design.htm");
    ASSERT_EQ(designPage.size(), 1u);
    EXPECT_EQ(designPage[0].method, "POST") << "only the publish";
}

TEST_F(PublishWorkflow, SellerWhoIsNotLoggedInIsToldSoAndNothingChanges) {
    GiveShopModules(0);
    GiveShopHistory();
    WriteFullPackage();
    {
        auto lock = m_shop.Lock();
        m_shop.loggedIn = false;
    }
    // 0 means the publish failed.
    EXPECT_EQ(Publish(true, true, true, true), 0);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"请先登录"}));
    // The design page sends the browser to the login page; nothing else is asked.
    EXPECT_EQ(RequestLines(), (std::vector<std::string>{"GET wangpu.taobao.com /shop/design.htm",
                                                         "GET login.taobao.com /member/login.jhtml"}));
    EXPECT_TRUE(m_shopPages.empty());
    // The design page is not marked as read, so a later publish fetches it again.
    EXPECT_FALSE(m_upload.m_bDesignLoaded);
    auto lock = m_shop.Lock();
    // The four pictures and three categories of GiveShopHistory are untouched.
    EXPECT_EQ(m_shop.pictures.size(), 4u);
    EXPECT_EQ(m_shop.categories.size(), 3u);
    EXPECT_TRUE(m_shop.shopSign.bytes.empty());
    EXPECT_TRUE(m_shop.FindModule("201")->content.empty());
}

TEST_F(PublishWorkflow, EmptyHeadFolderStopsWithTheMessageBoxBeforeAnyChange) {
    GiveShopModules(1);
    GiveShopHistory();
    WriteFullPackage();
    // With head.gif removed the head folder is empty, and the shop sign step has no file.
    std::remove((Package() + "/head/head.gif").c_str());

    // Message boxes appear on standard error here, so capturing it shows the error the seller
    // would see.
    StderrCapture capture;
    const int result = Publish(true, true, true, true);
    const std::string output = capture.Stop();

    EXPECT_EQ(result, 0);
    EXPECT_NE(output.find(Utf8("message box: 错误: 没有发现店招文件\n")), std::string::npos) << output;
    EXPECT_TRUE(LogLinesWritten().empty());
    // The check happens before any change: no picture, category or module request is made, and any
    // design page request is a GET, never the publish.
    EXPECT_TRUE(m_server.RequestsTo(kPictureHost, "*").empty());
    EXPECT_TRUE(m_server.RequestsTo(kCategoryHost, "*").empty());
    EXPECT_TRUE(m_server.RequestsTo(kDesignHost, "/common/edit_module.htm").empty());
    for (const HttpRequest& request : m_server.RequestsTo(kDesignHost, "/shop/design.htm"))
        EXPECT_EQ(request.method, "GET") << "no publish";
    EXPECT_TRUE(m_shopPages.empty());
}

TEST_F(PublishWorkflow, AnyFileOfTheHeadFolderServesWhenHeadGifIsMissing) {
    GiveShopModules(1);
    WriteFullPackage();
    std::remove((Package() + "/head/head.gif").c_str());
    // The only file left in the head folder is a .png with a non-ASCII name, and it becomes the
    // shop sign.
    MakePicture("tpl/head/店招.png", "blue", "30x10");

    ASSERT_EQ(Publish(false, false, true, false), 1);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"正在上传 " + Package() + "/head/店招.png"}));
    auto lock = m_shop.Lock();
    EXPECT_EQ(m_shop.shopSign.fileName, "店招.png") << "the file name goes in the ANSI code page";
    // The content type sent is image/gif even though this file is a .png.
    EXPECT_EQ(m_shop.shopSign.contentType, "image/gif");
}

TEST_F(PublishWorkflow, PackageFilesOpenedByNameAreFoundWhateverTheCaseOfTheirNames) {
    // Packages are made on systems whose file names ignore case: CODE.TXT is the code file (the
    // fallback would not take it, it wants ".txt"), COLORID.TXT the theme and HEAD.GIF the shop
    // sign even though another head file is listed before it.
    GiveShopModules(0);
    // a.png is listed before HEAD.GIF, yet HEAD.GIF is the file chosen.
    MakePicture("tpl/head/a.png", "green");
    MakePicture("tpl/head/HEAD.GIF", "blue", "40x15");
    WriteFile("tpl/main/CODE.TXT", "<p>main</p>");
    WriteFile("tpl/left/Code.TXT", "<p>left</p>");
    WriteFile("tpl/COLORID.TXT", "9\r\n");

    ASSERT_EQ(Publish(true, false, true, true), 1);
    // No picture uploads are logged because neither code file refers to a picture, and no category
    // lines because that box is off.
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"正在上传 " + Package() + "/head/HEAD.GIF",
                                                            "正在删除所有主页面图片", "正在修改主页面",
                                                            "正在更新左侧自定义区...", "完成左侧自定义区。"}));
    auto lock = m_shop.Lock();
    EXPECT_TRUE(m_shop.shopSign.bytes == ScratchFolder::Read(Package() + "/head/HEAD.GIF"));
    // The main code gets two blanks for its one line end; the left code, in this support-edition
    // setup, keeps none.
    EXPECT_EQ(m_shop.FindModule("201")->content, "<p>main</p>  ");
    EXPECT_EQ(m_shop.FindModule("203")->content, "<p>left</p>");
    EXPECT_EQ(m_shop.themeId, "9");
}

TEST_F(PublishWorkflow, OldEditorOfferIsDeclinedBeforeTheDesignPageIsRead) {
    GiveShopModules(0);
    WriteFullPackage();
    {
        auto lock = m_shop.Lock();
        m_shop.offersNewEditor = true;
    }
    ASSERT_EQ(Publish(true, false, false, false), 1);

    const std::vector<std::string> lines = RequestLines();
    ASSERT_GE(lines.size(), 3u);
    // The offer is declined first, then the design page is read again before anything else.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"GET wangpu.taobao.com /shop/design.htm",
                                        "POST siteadmin.taobao.com /userback/saveBackComment.htm",
                                        "GET wangpu.taobao.com /shop/design.htm"}));
    const HttpRequest feedback = m_server.RequestsTo(kSiteAdminHost, "/userback/saveBackComment.htm").at(0);
    // The comments field's non-ASCII bytes are percent-encoded one by one; the shop stores them as
    // the text checked below.
    EXPECT_EQ(feedback.body, "_tb_token_=e8b3f1a05c7d2&sid=d41c7e05&comments=%D4%DD%CA%B1%B2%BB%CF%EB%D3%C3");
    EXPECT_EQ(feedback.Header("Referer"), "http://wangpu.taobao.com/shop/design.htm");
    EXPECT_EQ(feedback.Header("Content-Type"), "application/x-www-form-urlencoded");
    auto lock = m_shop.Lock();
    EXPECT_FALSE(m_shop.offersNewEditor);
    EXPECT_EQ(m_shop.editorFeedback, Utf8("暂时不想用"));
    // The main module was saved to the old editor's module addresses.
    EXPECT_FALSE(m_shop.FindModule("201")->content.empty()) << "the old editor's module addresses were used";
}

TEST_F(PublishWorkflow, ShopThatMustUpgradeIsUpgradedAndTheMainModuleSavedAgain) {
    // The upgrade address as an absolute path, a relative path and a full URL; each must lead to
    // the same GET.
    const char* forms[] = {"/shop/upgrade_wangpu.htm", "shop/upgrade_wangpu.htm",
                           "http://wangpu.taobao.com/shop/upgrade_wangpu.htm"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        // A separate shop and server for each form, so no earlier form's upgrade carries over.
        marketsim::Shop shop;
        shop.loggedIn = true;
        shop.edition = 0;
        shop.requiresUpgrade = true;
        shop.upgradeUrl = form;
        marketsim::ShopModule module;
        module.prototypeId = "3";
        module.id = "201";
        shop.AddModule(module);
        marketsim::Server server;
        marketsim::InstallMarketplace(server, shop);
        ASSERT_TRUE(server.Start());
        // The proxy is pointed at this server so the upload's requests reach it rather than the
        // fixture's.
        marketsim::PointProxyAt(server);
        WriteFullPackage();
        CUpLoad upload(m_library, &m_log, nullptr);

        ASSERT_EQ(upload.UploadTemplate(Package(), true, false, false, false), 1);

        std::vector<std::string> saves;
        for (const HttpRequest& request : server.Requests())
            if (request.path == "/common/edit_module.htm" || request.path == "/shop/upgrade_wangpu.htm")
                saves.push_back(request.method + " " + request.path);
        // The first save meets the upgrade demand, the upgrade page is fetched, and the save is
        // sent again.
        EXPECT_EQ(saves, (std::vector<std::string>{"POST /common/edit_module.htm", "GET /shop/upgrade_wangpu.htm",
                                                   "POST /common/edit_module.htm"}));
        const std::vector<HttpRequest> posts = server.RequestsTo(kDesignHost, "/common/edit_module.htm");
        ASSERT_EQ(posts.size(), 2u);
        // The repeated save is identical to the first one.
        EXPECT_EQ(posts[0].body, posts[1].body);
        auto lock = shop.Lock();
        EXPECT_FALSE(shop.requiresUpgrade);
        EXPECT_FALSE(shop.FindModule("201")->content.empty());
        lock.unlock();
        // The server is stopped before the next form starts a new one.
        server.Stop();
    }
}

}  // namespace
}  // namespace publish_test
