// The marketplace pages the publisher uses (program design page, publish, shop sign, upgrade,
// theme, feedback form, picture space, category editor): what they refuse, with the shop left as
// it was, and the strict JSON reading of the category save.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RawClient.h"
#include "marketsim/JsonText.h"
#include "marketsim/Marketplace.h"
#include "marketsim/PageText.h"

namespace {

// One request with its host, method, target (path and query), content type and body.
struct Post {
    // Send copies all five fields into the request as they are; an empty contentType means no
    // Content-Type header is sent.
    std::string host, method, target, contentType, body;
};

// Each test gets a fresh logged-in shop with a head sign module 101 (prototype 2), a body module
// 201 (prototype 3), one picture and category 12, all served by its own server.
class ShopPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_shop.loggedIn = true;
        // Both flags start true so that State, which prints them as "nu", can show a change; the
        // full run in the first test expects offersNewEditor to end up false.
        m_shop.offersNewEditor = true;
        m_shop.requiresUpgrade = true;
        marketsim::ShopModule sign;
        sign.id = "101";
        sign.prototypeId = "2";
        sign.section = marketsim::ShopSection::Head;
        m_shop.AddModule(sign);
        marketsim::ShopModule custom;
        custom.id = "201";
        custom.prototypeId = "3";
        m_shop.AddModule(custom);
        // Gives the picture-deletion request an existing id to name.
        m_shop.AddPicture("ornamain1.jpg", "x");
        // Category 12 named "old", with the last two fields empty; the category saves in Requests
        // delete it through cats-del=12.
        m_shop.categories.push_back({"12", "old", "", ""});
        marketsim::InstallMarketplace(m_server, m_shop);
        // An ASSERT in SetUp stops the test before any request if the server cannot start.
        ASSERT_TRUE(m_server.Start());
    }

    marketsim_test::RawAnswer Send(const Post& post, bool withSession) {
        marketsim_test::RawClient client(m_server.Port());
        std::string request = post.method + " http://" + post.host + post.target + " HTTP/1.1\r\nHost: " + post.host + "\r\n";
        if (withSession) request += "Cookie: " + m_shop.SessionCookie() + "\r\n";
        if (!post.contentType.empty()) request += "Content-Type: " + post.contentType + "\r\n";
        // Content-Length counts the body's bytes: the body "x=1" gives "Content-Length: 3".
        request += "Content-Length: " + std::to_string(post.body.size()) + "\r\nConnection: close\r\n\r\n" + post.body;
        EXPECT_TRUE(client.Send(request));
        return client.ReadAnswer();
    }

    // Everything the pages under test could change.
    std::string State() {
        // The shop's lock is held while reading fields that the server's handlers also change.
        auto lock = m_shop.Lock();
        // The state reads as sign bytes | theme | three flag letters | module 201's code | picture
        // ids | id:name of each category. With the SetUp flags (not published, new editor,
        // upgrade) the letters are "-nu". FindModule("201") is dereferenced, so it relies on SetUp
        // having added that module.
        std::string state = m_shop.shopSign.bytes + "|" + m_shop.themeId + "|" + (m_shop.published ? "p" : "-") +
                            (m_shop.offersNewEditor ? "n" : "-") + (m_shop.requiresUpgrade ? "u" : "-") + "|" +
                            m_shop.FindModule("201")->content + "|";
        for (const auto& picture : m_shop.pictures) state += picture.id + ",";
        for (const auto& category : m_shop.categories) state += category.id + ":" + category.name + ",";
        return state;
    }

    // Builds a form-data body whose parts each open with "--XyZ" and which closes with "--XyZ--",
    // matching boundary=XyZ in Requests. The first part uploads the bytes "GIF89a", which the
    // first test later expects as the sign. The remaining fields carry the token and name module
    // 101, prototype 2 and the head section, as set up for the sign.
    static std::string Multipart(const std::string& token) {
        const std::string d = "--XyZ";
        auto field = [&](const std::string& name, const std::string& value) {
            return d + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        };
        return d + "\r\nContent-Disposition: form-data; name=\"_fmd.u._0.b\"; filename=\"h.gif\"\r\n"
                   "Content-Type: image/gif\r\n\r\nGIF89a\r\n" +
               field("height", "150") + field("enableBanner", "true") + field("_tb_token_", token) +
               field("action", "shop/module_action") + field("event_submit_do_save_parameters", "true") +
               field("pageId", "21470116") + field("moduleId", "101") + field("prototypeId", "2") +
               field("inHead", "true") + d + "--\r\n";
    }

    // data and deleted are pasted in without encoding, so callers pass data that is already
    // form-encoded; deleted lists the ids to delete.
    static std::string CategorySave(const std::string& token, const std::string& data, const std::string& deleted) {
        return "action=/ShopCategoryAction&event_submit_do_save_category=true&data=" + data + "&cats-del=" + deleted +
               "&_tb_token_=" + token;
    }

    // Each state-changing request, made with the given token.
    std::vector<Post> Requests(const std::string& token) {
        // The category save sends %7B%22items%22%3A%5B%5D%7D, i.e. {"items":[]}, and deletes 12,
        // which is why the full run leaves no categories.
        const std::string form = "application/x-www-form-urlencoded";
        return {
            {"wangpu.taobao.com", "POST", "/common/edit_module.htm?pageId=21470116&moduleId=101&p=2&inHead=true",
             "multipart/form-data;boundary=XyZ", Multipart(token)},
            {"wangpu.taobao.com", "GET", "/shop/sup/super_theme_common.do?id=3&_tb_token_=" + token + "&method=setTheme",
             "", ""},
            {"siteadmin.taobao.com", "POST", "/userback/saveBackComment.htm", form,
             "_tb_token_=" + token + "&sid=d41c7e05&comments=x"},
            {"shop.taobao.com", "POST", "/shopCategory.htm?event_submit_do_save_category=true", form,
             CategorySave(token, "%7B%22items%22%3A%5B%5D%7D", "12")},
            // Last: the changes above take the design's published state away.
            {"wangpu.taobao.com", "POST", "/shop/design.htm?action=shop/page_action&event_submit_do_publish=1", form,
             "_tb_token_=" + token + "&action=shop%2Fpage_action"},
        };
    }

    // m_shop is declared before m_server, so members are destroyed in reverse order and the server
    // goes first, while the shop it serves still exists.
    marketsim::Shop m_shop;
    marketsim::Server m_server;
};

// Every request is replayed twice and refused both times: once with no session, then with the
// session but a wrong token. State is compared after each one. Only the final run, with both
// session and token, may change the shop.
TEST_F(ShopPagesTest, StateChangingRequestsNeedTheSessionAndTheToken) {
    const std::string before = State();
    for (const Post& post : Requests(m_shop.formToken)) {
        SCOPED_TRACE(post.host + post.target);
        // The answer is ignored: the shop's state alone shows whether a page refused.
        Send(post, false);
        EXPECT_EQ(State(), before) << "without the session";
    }
    // With the session sent, only the token the shop never gave can cause the refusal.
    for (const Post& post : Requests("stale")) {
        SCOPED_TRACE(post.host + post.target);
        Send(post, true);
        EXPECT_EQ(State(), before) << "with a token the pages did not give";
    }
    // Picture deletion carries no token; the session alone guards it.
    Send({"tadget.taobao.com", "POST", "/picture/delete_picture.htm", "application/x-www-form-urlencoded",
          "del_ids=" + m_shop.pictures[0].id + "&_j=0"},
         false);
    EXPECT_EQ(State(), before);
    // And the same requests with both do change the shop.
    for (const Post& post : Requests(m_shop.formToken)) Send(post, true);
    EXPECT_NE(State(), before);
    auto lock = m_shop.Lock();
    EXPECT_TRUE(m_shop.published);
    EXPECT_EQ(m_shop.shopSign.bytes, "GIF89a");
    EXPECT_EQ(m_shop.themeId, "3");
    EXPECT_FALSE(m_shop.offersNewEditor);
    // Empty because the save sent no items and deleted 12.
    EXPECT_TRUE(m_shop.categories.empty());
}

// The cases run in order against the same shop, each with the session and the right token. Each
// refused case must leave State as it was; only the last case saves.
TEST_F(ShopPagesTest, CategorySaveTakesValidDataOnlyAndChangesNothingOtherwise) {
    const struct {
        const char* why;
        std::string data;      // the JSON, form-encoded by hand where it matters
        std::string deleted;
        bool saved;
    } cases[] = {
        {"a trailing comma", "{\"items\":[{\"catId\":\"no-0\",\"catName\":\"A\",\"childs\":[]},]}", "", false},
        {"a sub-category list without its category", "{\"items\":[]},\"childs\":[]}", "", false},
        {"an id the shop does not hold", "{\"items\":[]}", "99", false},
        {"an existing id that is not known", "{\"items\":[{\"catId\":\"77\",\"catName\":\"A\"}]}", "", false},
        {"a category without a name", "{\"items\":[{\"catId\":\"no-0\",\"catName\":\"\"}]}", "", false},
        {"valid", "{\"items\":[{\"catId\":\"no-0\",\"catName\":\"%E8%A1%A3\",\"catImg\":\"i\",\"childs\":"
                  "[{\"catId\":\"no-1\",\"catName\":\"B\",\"catImg\":\"j\"}]}]}",
         "12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string before = State();
        std::string encoded;
        for (unsigned char ch : c.data) {
            char hex[4];
            // hex holds '%', two digits and the terminator.
            snprintf(hex, sizeof hex, "%%%02X", ch);
            encoded += isalnum(ch) ? std::string(1, char(ch)) : std::string(hex);
        }
        auto answer = Send({"shop.taobao.com", "POST", "/shopCategory.htm?event_submit_do_save_category=true",
                            "application/x-www-form-urlencoded", CategorySave(m_shop.formToken, encoded, c.deleted)},
                           true);
        // The outcome is read from "success":true in the JSON answer, not from the status.
        EXPECT_EQ(answer.body.find("\"success\":true") != std::string::npos, c.saved) << answer.body;
        if (!c.saved) {
            EXPECT_EQ(State(), before);
        }
    }
    auto lock = m_shop.Lock();
    // Two entries: the new top-level category and its child. Category 12 is gone through cats-del,
    // and the child's parentId points at the id the shop gave its parent in place of "no-0".
    ASSERT_EQ(m_shop.categories.size(), 2u);
    EXPECT_EQ(m_shop.categories[0].name, "衣");
    EXPECT_EQ(m_shop.categories[1].parentId, m_shop.categories[0].id);
}

// The design page in new-editor mode, since SetUp set offersNewEditor.
TEST_F(ShopPagesTest, NewEditorPageHasTheTokenButNoModules) {
    auto page = Send({"wangpu.taobao.com", "GET", "/shop/design.htm", "", ""}, true);
    // The page is GBK, so the expected text is converted with Gbk before searching.
    EXPECT_NE(page.body.find(marketsim::Gbk("回到旧版")), std::string::npos);
    // The same sid the feedback form sends must appear with further parameters after it.
    EXPECT_NE(page.body.find("sid=d41c7e05&"), std::string::npos);
    EXPECT_NE(page.body.find("value=\"" + m_shop.formToken + "\""), std::string::npos);
    // No data-uri attribute means no module edit addresses on this page.
    EXPECT_EQ(page.body.find("data-uri"), std::string::npos);
}

TEST(JsonText, ReadsStrictly) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"{\"a\":[1,2.5,-3e2,true,false,null,\"x\\u4e2d\\\"\"]}", true},
        {" {} ", true},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{} {}", false},
        {"\"unterminated", false},
        {"01x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        marketsim::JsonValue value;
        EXPECT_EQ(marketsim::ParseJson(c.text, value), c.valid) << c.text;
    }
    marketsim::JsonValue value;
    ASSERT_TRUE(marketsim::ParseJson("{\"s\":\"a\\u4e2d\\n\",\"n\":{\"k\":\"v\"}}", value));
    EXPECT_EQ(value.MemberText("s"), "a中\n");
    EXPECT_EQ(value.Member("n")->MemberText("k"), "v");
    // A missing member reads as empty text rather than failing.
    EXPECT_EQ(value.MemberText("missing"), "");
}

}  // namespace
