// The library's shop-design slots through its exported interface, against the simulated
// shop-design service: the shop's edition, adding or moving a custom module, adding a prototype-6
// module, and the exact layout saves they send.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DesignShop.h"
#include "marketsim/PageText.h"
#include "tessamo.h"

namespace {

using marketsim::HttpResponse;
using marketsim::ShopSection;

// This file is compiled with GBK narrow literals; u8 literals stay UTF-8, as the shop keeps text.
HttpResponse GbkPage(const char* utf8) { return HttpResponse::Text(marketsim::Gbk(utf8)); }

// The sizes are compared first, so the subtraction cannot wrap below zero.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads the whole fixture byte for byte. A missing file gives an empty string, and the comparison
// using it then fails.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ORNAVEL_FIXTURES) + "/design/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DesignSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulated design service must be running before the library is asked anything.
        ASSERT_TRUE(m_design.started);
        m_library = GetTaobaoIf();
        ASSERT_NE(nullptr, m_library);
        // The address the program takes from the design page's layout link.
        m_library->SetDesignUrl(u"http://wangpu.taobao.com/design.htm?shop_id=57301428");
        // Every test has one head module, main:2/101, which layout saves must keep unchanged.
        m_design.Add(ShopSection::Head, "main", "2", "101");
    }
    // Each test gives back the library instance it got from GetTaobaoIf.
    void TearDown() override { FreeTaobaoIf(m_library); }

    // Each layout save is one request to /jsonResult.htm.
    size_t LayoutSaves() { return m_design.RequestsTo("/jsonResult.htm").size(); }
    // The shop front's host is built from the shop id in the design address.
    size_t FrontRequests() { return m_design.server.RequestsTo("shop57301428.taobao.com", "/").size(); }

    DesignShop m_design;
    TessamoIf* m_library = nullptr;
};

TEST_F(DesignSlotsTest, ShopVersionFollowsTheShopFrontsEditionMarker) {
    for (int edition : {1, 0}) {
        SCOPED_TRACE(edition);
        m_design.shop.edition = edition;
        // 7 is no edition, so a write to version shows up.
        int version = 7;
        EXPECT_EQ(edition, m_library->GetShopVersion(&version));
        EXPECT_EQ(edition, version);
    }
    // The front page is requested once per call, and there are two calls, one per edition.
    EXPECT_EQ(2u, FrontRequests());
    // The library's requests announce the browser the service was built for.
    auto pages = m_design.RequestsTo("/design.htm");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)", pages[0].Header("User-Agent"));
}

TEST_F(DesignSlotsTest, ShopVersionFromHandWrittenFrontPages) {
    struct Case {
        const char* why;
        const char* page;   // UTF-8
        int result;
        int version;        // 7 = left untouched
    };
    const Case cases[] = {
        {"a marker that opens the answer counts", u8"旺铺版本：扶植版<html></html>", 0, 0},
        {"both markers: the standard edition is looked at first",
         u8"<p>旺铺版本：扶植版</p><p>旺铺版本：标准版</p>", 1, 1},
        {"neither marker: failure, version untouched", u8"<html><body>店铺首页</body></html>", -1, 7},
        {"a marker with an ASCII colon is not the marker", u8"<p>旺铺版本:标准版</p>", -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const char* page = c.page;
        // Each case replaces the front page route with its page, encoded in GBK as the shop front
        // serves it.
        m_design.server.Route("shop57301428.taobao.com", "/", [page](const marketsim::HttpRequest&) { return GbkPage(page); });
        int version = 7;
        EXPECT_EQ(c.result, m_library->GetShopVersion(&version));
        EXPECT_EQ(c.version, version);
    }
}

TEST_F(DesignSlotsTest, ShopVersionFailsWithoutShopIdOrFrontPage) {
    // The front page answers 500, so the library returns -1 and leaves version alone.
    m_design.server.AddFault("shop57301428.taobao.com", "/", marketsim::Fault{marketsim::FaultKind::Status, 500, 1});
    int version = 7;
    EXPECT_EQ(-1, m_library->GetShopVersion(&version));
    EXPECT_EQ(7, version);

    // A design page without "shop_id=": nothing else is asked.
    m_design.server.ClearRequests();
    m_design.server.Route("wangpu.taobao.com", "/design.htm",
                          [](const marketsim::HttpRequest&) { return GbkPage(u8"<html><body>店铺装修</body></html>"); });
    EXPECT_EQ(-1, m_library->GetShopVersion(&version));
    EXPECT_EQ(7, version);
    // Without a shop id no front address can be built, so none is requested.
    EXPECT_EQ(0u, FrontRequests());
}

TEST_F(DesignSlotsTest, CustomModuleAlreadyFirstNeedsNoSave) {
    m_design.Add(ShopSection::Body, "main", "3", "201");
    m_design.Add(ShopSection::Body, "main", "6", "202");
    m_design.Add(ShopSection::Body, "sub", "6", "203");
    // With false, the main region is looked at, as the expected layouts show. Its first module is
    // already prototype 3, so nothing is saved.
    EXPECT_TRUE(m_library->AddCustomModule(false));
    EXPECT_EQ(0u, LayoutSaves());
    EXPECT_EQ("main:3/201 main:6/202 sub:6/203", m_design.Words(ShopSection::Body));
}

TEST_F(DesignSlotsTest, CustomModuleThirdInItsRegionIsMovedToTheFront) {
    m_design.Add(ShopSection::Body, "main", "6", "201");
    m_design.Add(ShopSection::Body, "main", "6", "202");
    m_design.Add(ShopSection::Body, "main", "3", "203");
    m_design.Add(ShopSection::Body, "sub", "3", "204");
    // 203 is the first prototype-3 module in main but third in order. One save moves it in front
    // of 201 and 202 and leaves sub and the head untouched.
    EXPECT_TRUE(m_library->AddCustomModule(false));

    auto saves = m_design.RequestsTo("/jsonResult.htm");
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ("POST", saves[0].method);
    EXPECT_EQ("http://wangpu.taobao.com/jsonResult.htm", saves[0].target);
    // The save body must match the stored fixture byte for byte.
    EXPECT_EQ(Fixture("layout_save_moved.body"), saves[0].body);
    EXPECT_EQ("main:3/203 main:6/201 main:6/202 sub:3/204", m_design.Words(ShopSection::Body));
    EXPECT_EQ("main:2/101", m_design.Words(ShopSection::Head));
}

TEST_F(DesignSlotsTest, CustomModuleMissingIsAddedFirstInItsRegion) {
    m_design.Add(ShopSection::Body, "main", "3", "201", u8"<div>主页</div>");
    m_design.Add(ShopSection::Body, "sub", "6", "202");
    // With true, the sub region is looked at. It has no prototype-3 module, so one is created at
    // its front, and 201's content is kept.
    EXPECT_TRUE(m_library->AddCustomModule(true));
    EXPECT_EQ(1u, LayoutSaves());

    std::string body = m_design.Words(ShopSection::Body);
    ASSERT_EQ(0u, body.find("main:3/201 sub:3/")) << body;
    EXPECT_TRUE(EndsWith(body, " sub:6/202")) << body;
    // A new module without a real id would show as "/0 " in the words.
    EXPECT_EQ(std::string::npos, body.find("/0 ")) << "the service names the new module";
    auto lock = m_design.shop.Lock();
    EXPECT_EQ(u8"<div>主页</div>", m_design.shop.FindModule("201")->content);
}

TEST_F(DesignSlotsTest, CustomModuleSaveNotConfirmedIsFalse) {
    m_design.Add(ShopSection::Body, "main", "6", "201");
    // Every save answers 500, so the library returns false and the layout stays as it was.
    m_design.server.AddFault("wangpu.taobao.com", "/jsonResult.htm", marketsim::Fault{marketsim::FaultKind::Status, 500, -1});
    EXPECT_FALSE(m_library->AddCustomModule(false));
    EXPECT_EQ("main:6/201", m_design.Words(ShopSection::Body));
}

TEST_F(DesignSlotsTest, NoDesignAddressNoRequest) {
    // Without a design address, neither slot sends any request.
    m_library->SetDesignUrl(nullptr);
    m_design.server.ClearRequests();
    EXPECT_FALSE(m_library->AddCustomModule(false));
    EXPECT_FALSE(m_library->AddProtoSixModule(true));
    EXPECT_TRUE(m_design.server.Requests().empty());
}

TEST_F(DesignSlotsTest, ProtoSixModulePresentIsFalseWithoutSave) {
    m_design.Add(ShopSection::Body, "sub", "3", "201");
    m_design.Add(ShopSection::Body, "sub", "6", "202");
    // The sub region already has a prototype-6 module, so the slot returns false and saves
    // nothing.
    EXPECT_FALSE(m_library->AddProtoSixModule(true));
    EXPECT_EQ(0u, LayoutSaves());
    EXPECT_EQ("sub:3/201 sub:6/202", m_design.Words(ShopSection::Body));
}

TEST_F(DesignSlotsTest, ProtoSixModuleAbsentIsAddedFirst) {
    // A prototype-6 module of the other region does not count.
    m_design.Add(ShopSection::Body, "main", "6", "201");
    m_design.Add(ShopSection::Body, "sub", "3", "202");
    EXPECT_TRUE(m_library->AddProtoSixModule(true));
    EXPECT_EQ(1u, LayoutSaves());
    std::string body = m_design.Words(ShopSection::Body);
    // The new sub:6 module comes first in sub, right after main's module.
    EXPECT_EQ(0u, body.find("main:6/201 sub:6/")) << body;
    EXPECT_TRUE(EndsWith(body, " sub:3/202")) << body;
}

// A body layout whose encoding passes 1,023 bytes reaches the service whole: every module of the
// page survives the save.
TEST_F(DesignSlotsTest, LongLayoutIsSavedWhole) {
    std::string expected;
    // Seventy main modules make the layout long enough that its encoding passes 1,023 bytes, which
    // the check on the save body confirms.
    for (int i = 0; i < 70; ++i) {
        std::string id = std::to_string(5000 + i);
        m_design.Add(ShopSection::Body, "main", "6", id);
        expected += " main:6/" + id;
    }
    EXPECT_TRUE(m_library->AddCustomModule(true));
    auto saves = m_design.RequestsTo("/jsonResult.htm");
    ASSERT_EQ(1u, saves.size());
    size_t layoutAt = saves[0].body.find("&layout=");
    ASSERT_NE(std::string::npos, layoutAt);
    // 8 is the length of "&layout=", and the body after it must be longer than 1,023 bytes.
    EXPECT_GT(saves[0].body.size() - layoutAt - 8, 1023u);

    std::string body = m_design.Words(ShopSection::Body);
    // substr(1) drops the leading space. All 70 modules must come first and in order, followed by
    // the new sub:3 module.
    EXPECT_EQ(0u, body.find(expected.substr(1) + " sub:3/")) << body;
}

// A design page without the service's markup: every slot reports not found, nothing is saved.
TEST_F(DesignSlotsTest, PageWithoutTheMarkup) {
    // The pages are maintenance text, a form and section without the module markup, broken tags,
    // and stray bytes.
    const char* pages[] = {
        u8"<html><body><p>系统维护中，请稍后再试</p></body></html>",
        u8"<form id=\"J_Save\"><input name=\"a\" value=\"1\"></form><div id=\"content\"><div class=\"section\" id=\"bd-simple\">",
        u8"<<<>>></div></span><b data-id=1 data-prototypeid=3><div id=content",
        "\x81\xff\xfe<\x80>",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        m_design.server.Route("wangpu.taobao.com", "/design.htm", [page](const marketsim::HttpRequest&) {
            return HttpResponse::Text(page);
        });
        EXPECT_FALSE(m_library->AddCustomModule(false));
        EXPECT_FALSE(m_library->AddProtoSixModule(false));
        int version = 7;
        EXPECT_EQ(-1, m_library->GetShopVersion(&version));
        EXPECT_EQ(7, version);
    }
    // None of the pages led to a layout save.
    EXPECT_EQ(0u, LayoutSaves());
}

// Host names are configuration: the library follows section "hosts" of the program's
// configuration file.
TEST(DesignHostsTest, ConfiguredHostsAreUsed) {
    marketsim::DesignHosts hosts;
    hosts.design = "design.marketsim.test";
    // %s takes the shop id, giving front-57301428.marketsim.test.
    hosts.shopFront = "front-%s.marketsim.test";
    DesignShop design(hosts);
    ASSERT_TRUE(design.started);
    // The library reads the same host names from section hosts of the configuration written here.
    design.ConfigureHosts("integration_tests",
                          "design=design.marketsim.test\r\nshopFront=front-%s.marketsim.test\r\n");
    design.Add(ShopSection::Body, "main", "6", "201");
    TessamoIf* library = GetTaobaoIf();
    library->SetDesignUrl(u"http://design.marketsim.test/design.htm");

    int version = 7;
    EXPECT_EQ(1, library->GetShopVersion(&version));
    EXPECT_EQ(1u, design.server.RequestsTo("front-57301428.marketsim.test", "/").size());
    EXPECT_TRUE(library->AddCustomModule(false));
    EXPECT_EQ(1u, design.server.RequestsTo("design.marketsim.test", "/jsonResult.htm").size());
    // No request at all went to the default design host.
    EXPECT_EQ(0u, design.server.RequestsTo("wangpu.taobao.com", "*").size());
    // With no fixture here, this test frees its library itself.
    FreeTaobaoIf(library);
}

}  // namespace
