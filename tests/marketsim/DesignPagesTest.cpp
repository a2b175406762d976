// The simulated shop-design service: what it serves and what it refuses, seen on the wire.
#include <gtest/gtest.h>

#include <string>

#include "RawClient.h"
#include "marketsim/DesignPages.h"
#include "marketsim/FormDecoding.h"
#include "marketsim/PageText.h"

namespace {

using marketsim::ShopSection;

// Fixture: a logged-in shop with one head module and three body modules, two in main and one in
// sub. A real Server carries the requests over a socket.
class DesignPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_shop.loggedIn = true;
        // Arguments are section, region, prototype id and module id. Only 201 gets content, which
        // later tests expect to be kept or replaced.
        Add(ShopSection::Head, "main", "2", "101");
        Add(ShopSection::Body, "main", "3", "201", "<p>old</p>");
        Add(ShopSection::Body, "main", "6", "202");
        Add(ShopSection::Body, "sub", "3", "203");
        marketsim::InstallDesignPages(m_server, m_shop);
        ASSERT_TRUE(m_server.Start());
    }

    void Add(ShopSection section, const std::string& region, const std::string& prototypeId, const std::string& id,
             const std::string& content = std::string()) {
        const marketsim::ShopModule module = marketsim::MakeModule(section, region, prototypeId, id, content);
        m_shop.AddModule(module);
    }

    // Builds a raw HTTP/1.1 request with an absolute target. The form Content-Type and
    // Content-Length are added only for POST, and the body follows the blank line.
    marketsim_test::RawAnswer Send(const std::string& method, const std::string& target, const std::string& body,
                                   bool withSession = true) {
        marketsim_test::RawClient client(m_server.Port());
        std::string request = method + " http://wangpu.taobao.com" + target + " HTTP/1.1\r\nHost: wangpu.taobao.com\r\n";
        if (withSession) request += "Cookie: " + m_shop.SessionCookie() + "\r\n";
        if (method == "POST")
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        EXPECT_TRUE(client.Send(request + "Connection: close\r\n\r\n" + body));
        return client.ReadAnswer();
    }

    // Renders the stored modules in order as space-separated "region:prototypeId/id" words, so
    // order and membership can be compared as one string.
    std::string Modules() {
        std::string words;
        for (const auto& m : m_shop.modules) words += (words.empty() ? "" : " ") + m.region + ":" + m.prototypeId + "/" + m.id;
        return words;
    }

    // Every byte that is not alphanumeric becomes %XX in uppercase hex, so "{id:1}" is sent as
    // "%7Bid%3A1%7D". The default token is the one the tests treat as valid.
    std::string LayoutPost(const std::string& layout, const std::string& token = "e8b3f1a05c7d2") {
        std::string encoded;
        for (unsigned char c : layout) {
            char hex[4];
            // Four bytes hold '%', two hex digits and the terminator.
            snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += isalnum(c) ? std::string(1, char(c)) : std::string(hex);
        }
        return "_tb_token_=" + token + "&pageId=21470116&layout=" + encoded;
    }

    marketsim::Shop m_shop;
    marketsim::Server m_server;
};

TEST_F(DesignPagesTest, DesignPageIsGbkAndNeedsTheSession) {
    auto page = Send("GET", "/design.htm", "");
    EXPECT_EQ(200, page.status);
    // Gbk() turns the expected text into GBK bytes, because the body is compared undecoded.
    EXPECT_NE(std::string::npos, page.body.find(marketsim::Gbk("\">布局</a>")));
    EXPECT_NE(std::string::npos, page.body.find("data-id=\"201\" data-prototypeid=\"3\" data-uri=\""
                                                "/common/edit_module.htm?pageId=21470116&moduleId=201&p=3&inBody=true\""));
    EXPECT_NE(std::string::npos, page.body.find("<div class=\"custom-area\"><p>old</p></div>"));

    auto refused = Send("GET", "/design.htm", "", false);
    EXPECT_EQ(302, refused.status);
    // A find result of 0 means the Location header begins with the login URL.
    EXPECT_EQ(0u, refused.Header("Location").find("http://login.taobao.com/"));
}

// Each refused layout still answers 200 with "success":false. The module list must be unchanged
// after every case, so a refusal may not half-apply.
TEST_F(DesignPagesTest, LayoutSavesTheServiceRefuses) {
    struct Case {
        const char* why;
        std::string body;
    };
    // This layout lists exactly the fixture's modules in their sections, under section ids 30011
    // to 30013. The first and sixth cases reuse it.
    const std::string keep = "{hd:[{id:30011,pid:1,main:[{id:101,pid:2}]}],bd:[{id:30012,pid:3,main:[{id:201,pid:3},"
                             "{id:202,pid:6}],sub:[{id:203,pid:3}]}],ft:[{id:30013,pid:5}]}";
    const Case cases[] = {
        {"a token the page did not give", LayoutPost(keep, "stale")},
        {"a section id of another page",
         LayoutPost("{hd:[{id:30011,pid:1}],bd:[{id:99,pid:3}],ft:[{id:30013,pid:5}]}")},
        {"a module the shop does not have",
         LayoutPost("{hd:[{id:30011,pid:1}],bd:[{id:30012,pid:3,main:[{id:777,pid:3}]}],ft:[{id:30013,pid:5}]}")},
        {"one module listed twice",
         LayoutPost("{hd:[{id:30011,pid:1}],bd:[{id:30012,pid:3,main:[{id:201,pid:3},{id:201,pid:3}]}],ft:[{id:30013,pid:5}]}")},
        {"a module moved into another section",
         LayoutPost("{hd:[{id:30011,pid:1,main:[{id:201,pid:3}]}],bd:[{id:30012,pid:3}],ft:[{id:30013,pid:5}]}")},
        {"a layout cut short", LayoutPost(keep.substr(0, 60))},
        {"no layout at all", "_tb_token_=e8b3f1a05c7d2&pageId=21470116&layout="},
    };
    // The snapshot is taken once, so a case that changed the modules would also fail every case
    // after it.
    const std::string before = Modules();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto answer = Send("POST", "/jsonResult.htm", c.body);
        EXPECT_EQ(200, answer.status);
        EXPECT_NE(std::string::npos, answer.body.find("\"success\":false"));
        EXPECT_EQ(std::string::npos, answer.body.find(marketsim::Gbk("操作成功")));
        EXPECT_EQ(before, Modules());
    }
}

// A module with id 0 is new and gets a fresh id. A listed existing module takes the region the
// layout gives it and keeps its content. The stored order follows the layout.
TEST_F(DesignPagesTest, LayoutSaveCreatesMovesAndDeletes) {
    auto answer = Send("POST", "/jsonResult.htm",
                       LayoutPost("{hd:[{id:30011,pid:1,main:[{id:101,pid:2}]}],bd:[{id:30012,pid:3,sub:[{id:0,pid:6},"
                                  "{id:201,pid:3}],main:[{id:0,pid:3}]}],ft:[{id:30013,pid:5}]}"));
    EXPECT_NE(std::string::npos, answer.body.find(marketsim::Gbk("操作成功")));
    // 202 and 203 were left out: deleted. New modules get fresh ids and edit addresses.
    const std::string modules = Modules();
    // Position 0 shows head module 101 first and the new prototype-6 module next, in sub.
    EXPECT_EQ(0u, modules.find("main:2/101 sub:6/")) << modules;
    EXPECT_NE(std::string::npos, modules.find(" sub:3/201 main:3/")) << modules;
    EXPECT_EQ(std::string::npos, modules.find("/202")) << modules;
    EXPECT_EQ(std::string::npos, modules.find("/203")) << modules;
    EXPECT_EQ("<p>old</p>", m_shop.FindModule("201")->content);
    // The newest module's edit address carries its own generated id.
    EXPECT_NE(std::string::npos, m_shop.modules.back().dataUri.find("moduleId=" + m_shop.modules.back().id + "&"));
}

// A save is refused in three cases: the module is not a prototype-3 custom content module, the
// page is another one, or the address's moduleId differs from the form's. A refused save shows no
// edit heading and changes no content.
TEST_F(DesignPagesTest, ModuleSavesTheServiceRefuses) {
    auto body = [](const std::string& moduleId, const std::string& pageId) {
        // The summary field is the percent-encoded content that a successful save stores.
        return "_tb_token_=e8b3f1a05c7d2&action=shop%2Fmodule_action&event_submit_do_save_parameters=true&pageId=" +
               pageId + "&moduleId=" + moduleId + "&prototypeId=3&title=&summary=%3Cp%3Enew%3C%2Fp%3E";
    };
    struct Case {
        const char* why;
        std::string target, body;
    };
    const Case cases[] = {
        {"not a custom content module", "/common/edit_module.htm?pageId=21470116&moduleId=202&p=6&inBody=true",
         body("202", "21470116")},
        {"another page", "/common/edit_module.htm?pageId=1&moduleId=201&p=3&inBody=true", body("201", "1")},
        {"the address names another module than the form",
         "/common/edit_module.htm?pageId=21470116&moduleId=203&p=3&inBody=true", body("201", "21470116")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto answer = Send("POST", c.target, c.body);
        EXPECT_EQ(std::string::npos, answer.body.find(marketsim::Gbk("自定义内容区编辑")));
    }
    EXPECT_EQ("<p>old</p>", m_shop.FindModule("201")->content);
    // Module 203 was named by the mismatched address and stays empty too.
    EXPECT_EQ("", m_shop.FindModule("203")->content);

    auto saved = Send("POST", "/common/edit_module.htm?pageId=21470116&moduleId=201&p=3&inBody=true",
                      body("201", "21470116"));
    EXPECT_NE(std::string::npos, saved.body.find(marketsim::Gbk("自定义内容区编辑")));
    EXPECT_EQ("<p>new</p>", m_shop.FindModule("201")->content);
}

}  // namespace
