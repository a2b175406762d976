// The simulator's product-list pages and category sub-commands, and the dictionary download.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RawClient.h"
#include "ScratchFolder.h"
#include "marketsim/CategoryPages.h"
#include "marketsim/PageText.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace {

using marketsim::HttpRequest;
using marketsim::HttpResponse;

// Fixture: a logged-in shop with two categories and 85 products whose ids run from "1" to "85".
// Requests go straight to AnswerProductListRequest, with no server or socket.
class CategoryPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_shop.loggedIn = true;
        m_shoes = m_shop.AddCategory("鞋子", "", "").id;
        // The boots category is added with m_shoes as its second argument. Its option text, not
        // its id, is what the list page shows.
        m_boots = m_shop.AddCategory("鞋子-靴子", m_shoes, "").id;
        // 85 products give two full pages of 40 and a third page of 5, which the paging cases rely
        // on.
        for (int i = 1; i <= 85; ++i) m_shop.AddProduct(std::to_string(i), "商品" + std::to_string(i));
    }

    // Passing withSession=false leaves out the Cookie header. The unrelated "a=b" pair comes
    // before the session cookie, so the handler must pick the session out of several cookies.
    HttpRequest Request(const std::string& query, const std::string& method = "GET", const std::string& body = "",
                        bool withSession = true) const {
        HttpRequest request;
        request.method = method;
        request.host = "shop.taobao.com";
        request.path = marketsim::kProductListPath;
        request.query = query;
        request.body = body;
        if (withSession) request.headers.emplace_back("Cookie", "a=b; " + m_shop.SessionCookie());
        return request;
    }
    HttpResponse Answer(const HttpRequest& request) { return marketsim::AnswerProductListRequest(request, m_shop); }
    // The answer's body as UTF-8 (pages are GBK).
    static std::string Text(const HttpResponse& response) { return marketsim::Utf8FromGbk(response.body); }
    // Collects the value of every productID field in page order, restarting each search one byte
    // past the last match. It returns an empty list when the marker never occurs, and it takes
    // each value to end at the next quote.
    static std::vector<std::string> ProductIdsOn(const std::string& page) {
        std::vector<std::string> ids;
        const std::string marker = "name=\"productID\" value=\"";
        for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
            const size_t start = at + marker.size();
            ids.push_back(page.substr(start, page.find('"', start) - start));
        }
        return ids;
    }
    // FindProduct's result is dereferenced unchecked, so only ids the fixture added may be passed.
    std::vector<std::string> CategoriesOf(const std::string& productId) { return m_shop.FindProduct(productId)->categoryIds; }

    marketsim::Shop m_shop;
    std::string m_shoes, m_boots;
};

// Pages hold forty products each. Page 4 is past the end but still renders the table, and an empty
// or non-numeric page falls back to page 1.
TEST_F(CategoryPagesTest, ListsFortyProductsAPageWithTheCategoryOptions) {
    // Example: with 85 products, page 3 starts at product 81 and holds 85 - 80 = 5 rows.
    struct Case {
        std::string page;
        std::string firstId;
        size_t count;
    } cases[] = {{"1", "1", 40}, {"2", "41", 40}, {"3", "81", 5}, {"4", "", 0}, {"", "1", 40}, {"x", "1", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const HttpResponse response = Answer(Request("cat=-1&title=null&page=" + c.page));
        EXPECT_EQ(response.status, 200);
        const std::string page = Text(response);
        const auto ids = ProductIdsOn(page);
        // ASSERT ends this case before front() is read on a short list, and a count of zero skips
        // the first-id check.
        ASSERT_EQ(ids.size(), c.count);
        if (c.count) {
            EXPECT_EQ(ids.front(), c.firstId);
        }
        EXPECT_NE(page.find("宝贝归类"), std::string::npos);
        EXPECT_NE(page.find("<th>宝贝名称</th>"), std::string::npos);
        EXPECT_NE(page.find("<table>"), std::string::npos);
        EXPECT_NE(page.find("<tbody "), std::string::npos);
        const size_t uncategorised = page.find("<option value=\"0\">未分类宝贝</option>");
        ASSERT_NE(uncategorised, std::string::npos);
        // The search for the boots option starts at the uncategorised option, so it also checks
        // that the boots option comes after it.
        EXPECT_NE(page.find("<option value=\"" + m_boots + "\">鞋子-靴子</option>", uncategorised), std::string::npos);
    }
    // The page bytes are GBK: "宝贝名称".
    const std::string bytes = Answer(Request("page=1")).body;
    // The raw body, not Text(), is searched, so this shows the page really leaves encoded rather
    // than as UTF-8.
    EXPECT_NE(bytes.find("\xb1\xa6\xb1\xb4\xc3\xfb\xb3\xc6"), std::string::npos);
}

// Only products assigned to the category are listed, in id order. cat=0 lists the uncategorised
// ones: 85 - 2 = 83 remain, so page 3 has 83 - 80 = 3.
TEST_F(CategoryPagesTest, CategoryFilterOfTheList) {
    m_shop.AssignCategory("7", m_boots);
    m_shop.AssignCategory("9", m_boots);
    EXPECT_EQ(ProductIdsOn(Text(Answer(Request("cat=" + m_boots + "&page=1")))), (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(ProductIdsOn(Text(Answer(Request("cat=0&page=3")))).size(), 3u);
}

// The cases share one shop and run in order. The repeat of the first must still succeed, and each
// failure must leave product 12 alone. The product is named by its id with a "J_" prefix.
TEST_F(CategoryPagesTest, AddCategoryPutsOneProductIntoACategory) {
    const std::string token = m_shop.formToken;
    struct Case {
        const char* why;
        std::string query;
        bool succeeds;
    } cases[] = {
        {"as the library sends it", "sub_command=addCategory&cat=" + m_boots + "&_tb_token_=" + token + "&id=J_12&_input_charset=utf-8&rnd=1718000000", true},
        {"again: already there", "sub_command=addCategory&cat=" + m_boots + "&_tb_token_=" + token + "&id=J_12&_input_charset=utf-8&rnd=1", true},
        {"wrong token", "sub_command=addCategory&cat=" + m_shoes + "&_tb_token_=bad&id=J_12&_input_charset=utf-8&rnd=1", false},
        {"empty token", "sub_command=addCategory&cat=" + m_shoes + "&_tb_token_=&id=J_12&_input_charset=utf-8&rnd=1", false},
        {"unknown product", "sub_command=addCategory&cat=" + m_shoes + "&_tb_token_=" + token + "&id=J_999&rnd=1", false},
        {"unknown category", "sub_command=addCategory&cat=5&_tb_token_=" + token + "&id=J_12&rnd=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string answer = Text(Answer(Request(c.query)));
        EXPECT_EQ(answer.find("操作成功") != std::string::npos, c.succeeds) << answer;
    }
    // A repeated add does not store boots twice, and the refused shoes attempts add nothing.
    EXPECT_EQ(CategoriesOf("12"), std::vector<std::string>{m_boots});
}

// The list form carries the token in both the query and the POST body, with one productID field
// per product.
TEST_F(CategoryPagesTest, AddCategoryListPutsSeveralProducts) {
    const std::string query = "sub_command=addCategoryList&cat=" + m_shoes + "&s_cat=0&_tb_token_=" + m_shop.formToken;
    const std::string body = "_tb_token_=" + m_shop.formToken + "&productID=3&productID=4";
    EXPECT_NE(Text(Answer(Request(query, "POST", body))).find("操作成功"), std::string::npos);
    EXPECT_EQ(CategoriesOf("3"), std::vector<std::string>{m_shoes});
    EXPECT_EQ(CategoriesOf("4"), std::vector<std::string>{m_shoes});

    EXPECT_NE(Text(Answer(Request(query, "POST", "_tb_token_=bad&productID=5"))).find("操作失败"), std::string::npos);
    EXPECT_NE(Text(Answer(Request(query, "GET", "productID=5"))).find("操作失败"), std::string::npos);
    // Neither the bad body token nor the GET placed product 5 in any category.
    EXPECT_TRUE(CategoriesOf("5").empty());
}

// A 302 is given in three cases: with no cookie, with the session cookie name holding another
// value, or with the shop logged out. The redirect body carries none of the list page.
TEST_F(CategoryPagesTest, WithoutTheSessionEveryRequestGoesToTheLoginPage) {
    const std::string token = m_shop.formToken;
    for (const std::string& query : {std::string("cat=-1&title=null&page=1"),
                                     "sub_command=addCategory&cat=" + m_shoes + "&_tb_token_=" + token + "&id=J_1"}) {
        HttpRequest request = Request(query, "GET", "", false);
        HttpResponse response = Answer(request);
        EXPECT_EQ(response.status, 302);
        EXPECT_EQ(response.body.find("宝贝归类"), std::string::npos);
        request.headers = {{"Cookie", m_shop.sessionCookieName + "=other"}};
        EXPECT_EQ(Answer(request).status, 302);
    }
    m_shop.loggedIn = false;
    EXPECT_EQ(Answer(Request("page=1")).status, 302);
    // The addCategory for product 1 was sent without a valid session, so product 1 stays
    // uncategorised.
    EXPECT_TRUE(CategoriesOf("1").empty());
}

// Names are HTML-escaped. Characters GBK cannot encode appear as decimal numeric references
// instead of being dropped.
TEST_F(CategoryPagesTest, TitlesAndNamesAreEscapedAndCharactersOutsideGbkReferenced) {
    // Clearing the products leaves only this one, so it is the sole row on page 1.
    m_shop.products.clear();
    m_shop.AddProduct("1", "<b>鞋&袜</b> \xF0\x9F\x91\xA2");
    m_shop.AddCategory("靴\xE2\x98\x83", "", "");
    const std::string page = Text(Answer(Request("page=1")));
    EXPECT_NE(page.find("&lt;b&gt;鞋&amp;袜&lt;/b&gt; &#128098;</a>"), std::string::npos) << page;
    EXPECT_NE(page.find(">靴&#9731;</option>"), std::string::npos);
}

// The file is served only at the path with doubled slashes. The single-slash form gives 404, as
// does the right path before the file exists.
TEST(DictionaryDownloadTest, ServesTheFileAtTheDoubledSlashPathOnly) {
    ScratchFolder scratch;
    marketsim::Server server;
    // The path is handed over before the file is written. The first 404 and the later 200 show
    // that the file is looked up per request.
    marketsim::InstallDictionaryDownload(server, scratch.PathOf("cates.db"));
    ASSERT_TRUE(server.Start());
    // Each call opens its own connection and sends an absolute-form target with a matching Host
    // header.
    auto get = [&](const std::string& path) {
        marketsim_test::RawClient client(server.Port());
        EXPECT_TRUE(client.Send("GET http://dict.vendor.test" + path + " HTTP/1.1\r\nHost: dict.vendor.test\r\n"
                                "Accept-Encoding: gzip\r\nConnection: close\r\n\r\n"));
        return client.ReadAnswer();
    };

    EXPECT_EQ(get(marketsim::kDictionaryPath).status, 404);   // no file yet
    // The explicit length of 12 keeps the leading NUL and the 0xff byte. Built from a plain C
    // string, the value would stop at the NUL.
    const std::string bytes("\x00\x05\x31\x53\xff binary", 12);
    scratch.Write("cates.db", bytes);
    const auto answer = get("//upload//kalioDb//cates.db");
    EXPECT_EQ(answer.status, 200);
    // The request advertised gzip, so an equal body shows that the file goes out exactly as
    // stored.
    EXPECT_EQ(answer.body, bytes);   // never compressed
    EXPECT_EQ(get("/upload/kalioDb/cates.db").status, 404);
}

}  // namespace
