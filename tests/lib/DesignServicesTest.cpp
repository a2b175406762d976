// The design page reader, the module writer and the layout reader against the simulated
// shop-design service: what they read from the service's page and the exact requests they send.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DesignPage.h"
#include "DesignPageDocument.h"
#include "DesignShop.h"
#include "LayoutModulesText.h"
#include "LayoutWriter.h"
#include "platform/text.h"

namespace {

using marketsim::ShopSection;

// Drives the design page reader, the module saver and the layout reader against a DesignShop
// simulator that SetUp seeds with one head module and four body modules across the main and sub
// regions. Each test fetches the page or layout through the library. It then compares what was
// parsed with the simulator's own records, which ModuleOf and ContentOf read under the shop's
// lock, or it inspects the requests the simulator recorded. Fixture loads expected request bodies
// from the fixtures folder, and W turns UTF-8 expectations into the UTF-16 the library returns.
// Save tests call ClearRequests first, so request counts cover only the save.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ORNAVEL_FIXTURES) + "/design/" + name, std::ios::binary);
    // A missing file yields an empty string rather than an error, so a test comparing against it
    // fails on the comparison itself.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string W(const std::string& utf8) { return plat::text::Utf8ToUtf16(utf8); }

class DesignServicesTest : public ::testing::Test {
protected:
    // The order of the Add calls is the page order checked later, as the body words main:3/201
    // main:6/202 main:3/203 sub:3/204 show. Only 201 is given content, so 203 and 204 stand for
    // modules whose content is empty.
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test works on a simulator
        // that did not start.
        ASSERT_TRUE(m_design.started);
        m_design.Add(ShopSection::Head, "main", "2", "101");
        m_design.Add(ShopSection::Body, "main", "3", "201", "<div class=\"c\">old <b>text</b></div>");
        m_design.Add(ShopSection::Body, "main", "6", "202");
        m_design.Add(ShopSection::Body, "main", "3", "203");
        m_design.Add(ShopSection::Body, "sub", "3", "204");
    }

    // Builds the PageModule the library should have parsed, from the simulator's own record.
    // FindModule's result is dereferenced directly, so the id must be one that SetUp added.
    PageModule ModuleOf(const std::string& id) {
        auto lock = m_design.shop.Lock();
        const marketsim::ShopModule* module = m_design.shop.FindModule(id);
        return PageModule{W(module->id), W(module->prototypeId), W(module->dataUri)};
    }
    // Reads what the simulator stored for a module, under the same lock; the save tests use it to
    // see what a save changed.
    std::string ContentOf(const std::string& id) {
        auto lock = m_design.shop.Lock();
        return m_design.shop.FindModule(id)->content;
    }

    DesignShop m_design;
};

TEST_F(DesignServicesTest, ReadsModulesTokenShopIdAndContentFromThePage) {
    std::u16string page;
    // 1 means the page was fetched; NoSessionNoPage shows the 0 returned without a session.
    ASSERT_EQ(1, FetchDesignPage(page));
    std::vector<PageModule> modules = ListPageModules(page);
    ASSERT_EQ(5u, modules.size());
    // Head module first, then the body modules in SetUp's Add order, which is the order
    // ListPageModules must return.
    const char* ids[] = {"101", "201", "202", "203", "204"};
    for (size_t i = 0; i < modules.size(); ++i) {
        PageModule expected = ModuleOf(ids[i]);
        EXPECT_EQ(expected.id, modules[i].id);
        EXPECT_EQ(expected.prototypeId, modules[i].prototypeId);
        EXPECT_EQ(expected.uri, modules[i].uri);
    }
    // The token read from the page must equal the form token the simulator issued.
    EXPECT_EQ(W(m_design.shop.formToken), ReadTbToken(page));
    std::u16string shopId;
    EXPECT_TRUE(FindShopId(page, shopId));
    EXPECT_EQ(W(m_design.shop.shopId), shopId);

    DesignPageDocument document(page);
    std::u16string content;
    EXPECT_EQ(1, document.ReadModuleContent(ModuleOf("201"), content));
    EXPECT_EQ(u"<div class=\"c\">old <b>text</b></div>", content);
    // Pre-filled so that an untouched variable cannot pass for an empty read: 203 and 204 have no
    // content, and ReadModuleContent must return 1 and also clear the text.
    content = u"untouched";
    EXPECT_EQ(1, document.ReadModuleContent(ModuleOf("203"), content));
    EXPECT_EQ(u"", content);
    content = u"untouched";
    EXPECT_EQ(1, document.ReadModuleContent(ModuleOf("204"), content));
    EXPECT_EQ(u"", content);
}

TEST_F(DesignServicesTest, ReadsTheLayoutAndTheSaveForm) {
    PageLayout layout;
    // 1 on success; without a session ReadLayout gives -1, as the last test shows.
    ASSERT_EQ(1, ReadLayout(W(m_design.DesignAddress()), layout));
    EXPECT_EQ("main:2/101", WordsOf(layout.head));
    EXPECT_EQ("main:3/201 main:6/202 main:3/203 sub:3/204", WordsOf(layout.body));
    EXPECT_EQ("", WordsOf(layout.foot));
    // The body section carries its own id and prototype id besides the list of its modules.
    EXPECT_EQ(u"30012", layout.body.id);
    EXPECT_EQ(u"3", layout.body.prototypeId);
    ASSERT_FALSE(layout.fields.empty());
    // The token is the first form field; LayoutSaveWithAStaleTokenIsNotConfirmed relies on this
    // when it overwrites fields[0].
    EXPECT_EQ(u"_tb_token_", layout.fields[0].first);
    EXPECT_EQ(W(m_design.shop.formToken), layout.fields[0].second);
}

TEST_F(DesignServicesTest, ModuleSaveSendsTheServiceItsExactForm) {
    // Mixes markup, non-ASCII text and digits, so the fixture comparison below also checks how the
    // body is encoded.
    const std::u16string content = u"<div class=\"notice\">店铺公告 2024</div>";
    std::u16string page;
    ASSERT_EQ(1, FetchDesignPage(page));
    // Only the save request should be counted, not the page fetch above.
    m_design.server.ClearRequests();
    ASSERT_EQ(1, SaveModuleContent(page, ModuleOf("203"), content));

    auto saves = m_design.RequestsTo("/common/edit_module.htm");
    ASSERT_EQ(1u, saves.size());
    const marketsim::HttpRequest& save = saves[0];
    EXPECT_EQ("POST", save.method);
    // The target names module 203 and its prototype 3 from the module's record.
    EXPECT_EQ("http://wangpu.taobao.com/common/edit_module.htm?pageId=21470116&moduleId=203&p=3&inBody=true",
              save.target);
    // The whole form body is compared byte for byte with the stored fixture.
    EXPECT_EQ(Fixture("module_save.body"), save.body);
    EXPECT_EQ("http://wangpu.taobao.com/common/edit_module.htm?pageId=21470116&moduleId=203&p=3&inBody=true",
              save.Header("Referer").substr(0, save.Header("Referer").find_last_not_of(' ') + 1));
    EXPECT_EQ("application/x-www-form-urlencoded", save.Header("Content-Type"));
    // The simulator stores the UTF-8 form of the UTF-16 content that was sent.
    EXPECT_EQ(plat::text::Utf16ToUtf8(content), ContentOf("203"));
}

TEST_F(DesignServicesTest, ModuleSaveNotConfirmedOrNotSent) {
    std::u16string page;
    ASSERT_EQ(1, FetchDesignPage(page));
    m_design.server.ClearRequests();

    // A token the service does not know: refused, nothing stored.
    EXPECT_EQ(0, SaveModuleContentWithToken(u"stale", ModuleOf("203"), u"<p>x</p>"));
    EXPECT_EQ("", ContentOf("203"));
    // One request: the refused save was still sent, unlike the case below.
    EXPECT_EQ(1u, m_design.RequestsTo("/common/edit_module.htm").size());

    // A module address that ends with its module id: no numbers, no request.
    PageModule unaddressable{u"203", u"3", u"/common/edit_module.htm?pageId=21470116&moduleId=203"};
    EXPECT_EQ(0, SaveModuleContent(page, unaddressable, u"<p>x</p>"));
    // The count is still 1, so the unusable address produced no request.
    EXPECT_EQ(1u, m_design.RequestsTo("/common/edit_module.htm").size());
}

TEST_F(DesignServicesTest, LayoutSaveRoundTripCreatesTheAddedModule) {
    PageLayout layout;
    ASSERT_EQ(1, ReadLayout(W(m_design.DesignAddress()), layout));
    // Adds a prototype-3 module at position 0 of the sub region, which is why the check below
    // expects a sub word before sub:3/204.
    ASSERT_EQ(1, InsertModule(layout.body, u"3", u"sub", 0));
    ASSERT_EQ(1, SaveLayout(layout.fields, layout.head, layout.body, layout.foot));
    std::string body = m_design.Words(ShopSection::Body);
    // The service gave the new module an id of its own, in front of the sub region.
    EXPECT_EQ(0u, body.find("main:3/201 main:6/202 main:3/203 sub:3/")) << body;
    // sub:3/204 must stay last: rfind must find it exactly at the end of the words.
    EXPECT_EQ(body.size() - std::string("sub:3/204").size(), body.rfind("sub:3/204")) << body;
    // An id of 0 followed by another word fails this check, so the new module must carry the id
    // the service gave it.
    EXPECT_EQ(std::string::npos, body.find("sub:3/0 ")) << body;

    // The content of the modules that were kept is still there.
    EXPECT_EQ("<div class=\"c\">old <b>text</b></div>", ContentOf("201"));
}

TEST_F(DesignServicesTest, LayoutSaveWithAStaleTokenIsNotConfirmed) {
    PageLayout layout;
    ASSERT_EQ(1, ReadLayout(W(m_design.DesignAddress()), layout));
    layout.fields[0].second = u"stale";
    // Changes the body so that a confirmed save would show; the unchanged words below prove that
    // nothing was stored.
    RemoveCustomModules(layout.body, u"main");
    EXPECT_EQ(0, SaveLayout(layout.fields, layout.head, layout.body, layout.foot));
    EXPECT_EQ("main:3/201 main:6/202 main:3/203 sub:3/204", m_design.Words(ShopSection::Body));
}

// Without the session cookie the service sends the client to the login page.
TEST_F(DesignServicesTest, NoSessionNoPage) {
    // Drops the session cookie, so every request below is sent to the login page.
    plat::net::cookies::Clear();
    std::u16string page;
    EXPECT_EQ(0, FetchDesignPage(page));
    std::u16string shopId;
    EXPECT_EQ(0, ReadShopId(shopId));
    PageLayout layout;
    // ReadLayout reports -1 here, where the two calls above report 0.
    EXPECT_EQ(-1, ReadLayout(W(m_design.DesignAddress()), layout));
}

}  // namespace
