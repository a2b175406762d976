// The pages a client reads the shop through without changing it (a module's code in its editor,
// the category page, the items of a category, the pictures at their addresses), and the request
// log's mark on every request that asks to change the shop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gunzip.h"
#include "RawClient.h"
#include "marketsim/CategoryPages.h"
#include "marketsim/Marketplace.h"
#include "marketsim/PageText.h"

namespace {

using marketsim_test::RawAnswer;

// The host that serves the design page and module editors.
constexpr char kDesignHost[] = "wangpu.taobao.com";
// The host that serves the category page and product lists.
constexpr char kCategoryHost[] = "shop.taobao.com";

// A logged-in shop with two body modules in "main": 201, whose code holds characters HTML escaping
// must change, and 202 with none. It also has one picture, four categories with the children
// stored after both parents, and three products: 1 in 13, 2 in 12 and 3 in none.
class ShopReadingPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_shop.loggedIn = true;
        m_shop.AddModule(marketsim::MakeModule(marketsim::ShopSection::Body, "main", "3", "201",
                                               "<div class=\"a\">Tom & Jerry's 中文</div>\r\n"));
        m_shop.AddModule(marketsim::MakeModule(marketsim::ShopSection::Body, "main", "6", "202"));
        // The length 11 is given explicitly because the bytes hold a NUL; without it the string
        // would stop after 4 bytes.
        m_shoePicture = m_shop.AddPicture("ornaclass鞋.jpg", std::string("\xff\xd8\xff\xe0\0JFIF\r\n", 11)).url;
        // Sub-categories stored after every top-level one still show right after their parent.
        m_shop.categories = {{"12", "鞋子", "", m_shoePicture},
                             {"14", "帽子", "", ""},
                             {"13", "靴<子>", "12", "http://img.example/a.gif?x=1&y=2"},
                             {"15", "草帽", "14", ""}};
        for (const char* id : {"1", "2", "3"}) m_shop.AddProduct(id, std::string("item ") + id);
        // Product 3 gets no category, so it lists under "0".
        m_shop.AssignCategory("1", "13");
        m_shop.AssignCategory("2", "12");
        marketsim::InstallMarketplace(m_server, m_shop);
        ASSERT_TRUE(m_server.Start());
    }

    // Every request offers gzip, so the tests can see which answers come back compressed.
    // Content-Type and Content-Length are added only for POST.
    RawAnswer Request(const std::string& method, const std::string& url, const std::string& body = "",
                      bool withSession = true) {
        marketsim_test::RawClient client(m_server.Port());
        std::string request = method + " " + url + " HTTP/1.1\r\nAccept-Encoding: gzip\r\n";
        if (withSession) request += "Cookie: " + m_shop.SessionCookie() + "\r\n";
        if (method == "POST")
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        EXPECT_TRUE(client.Send(request + "Connection: close\r\n\r\n" + body));
        return client.ReadAnswer();
    }
    RawAnswer Get(const std::string& url, bool withSession = true) { return Request("GET", url, "", withSession); }

    marketsim::Shop m_shop;
    marketsim::Server m_server;
    // The address of the first picture, which the category page and the picture test both use.
    std::string m_shoePicture;
};

// The page's bytes as sent before compression (GBK).
std::string Bytes(const RawAnswer& answer) {
    // Pages are requested with gzip but may come back plain, as pictures do, so the answer's
    // header decides.
    return answer.Header("Content-Encoding") == "gzip" ? marketsim_test::Gunzip(answer.body) : answer.body;
}

// The page as UTF-8.
std::string Text(const RawAnswer& answer) {
    // Converting to UTF-8 lets the expectations be written as UTF-8 literals.
    return marketsim::Utf8FromGbk(Bytes(answer));
}

// The text between `open` and the next `close` after `from`.
std::string Between(const std::string& text, const std::string& open, const std::string& close, std::size_t from = 0) {
    // The search starts at `from`. A missing opening yields a marker string, so the comparison
    // fails visibly.
    const std::size_t start = text.find(open, from);
    if (start == std::string::npos) return "<missing " + open + ">";
    const std::size_t end = text.find(close, start + open.size());
    // For "a<b>c</b>" with "<b>" and "</b>": start 1, end 5, substr(4, 1) gives "c". If close is
    // missing, end is npos and substr takes the rest of the text.
    return text.substr(start + open.size(), end - start - open.size());
}

TEST_F(ShopReadingPagesTest, AModulesCodeReadsFromItsEditAddress) {
    // dataUri is a path, so the design host is prefixed to make an absolute target.
    const std::string address = "http://" + std::string(kDesignHost) + m_shop.FindModule("201")->dataUri;
    const RawAnswer editor = Get(address);
    ASSERT_EQ(editor.status, 200);
    // GBK page bytes; the code escaped for the text area, line ends and all.
    const std::string page = Text(editor);
    // < > & " and ' become entities, and the CRLF is kept.
    EXPECT_EQ(Between(page, "<textarea name=\"summary\">", "</textarea>"),
              "&lt;div class=&quot;a&quot;&gt;Tom &amp; Jerry&#39;s 中文&lt;/div&gt;\r\n");
    EXPECT_NE(Bytes(editor).find("\xd6\xd0\xce\xc4"), std::string::npos);  // "中文" in GBK

    // Without the session: to the login page; a module without code: no editor.
    EXPECT_EQ(Get(address, false).status, 302);
    const RawAnswer other = Get("http://" + std::string(kDesignHost) + m_shop.FindModule("202")->dataUri);
    // Module 202 has no code, so its edit address shows no text area.
    EXPECT_EQ(Text(other).find("<textarea"), std::string::npos);
}

TEST_F(ShopReadingPagesTest, TheCategoryPageShowsEachCategoryWithItsPictureAndName) {
    const RawAnswer answer = Get("http://" + std::string(kCategoryHost) + "/shop_category.htm");
    ASSERT_EQ(answer.status, 200);
    const std::string page = Text(answer);
    struct Entry {
        std::string kind, id, picture, name;
        bool operator==(const Entry& other) const {
            return kind == other.kind && id == other.id && picture == other.picture && name == other.name;
        }
    };
    std::vector<Entry> entries;
    // Each `<li class="cat-` starts an entry, and each field is read from that position. Since
    // Between searches forward, an entry without an img would take the next entry's picture; the
    // empty src expected for 14 and 15 therefore requires every entry to carry the img, with an
    // empty src.
    for (std::size_t at = page.find("<li class=\"cat-"); at != std::string::npos; at = page.find("<li class=\"cat-", at + 1)) {
        entries.push_back({Between(page, "<li class=\"", "\"", at), Between(page, "data-id=\"", "\"", at),
                           Between(page, "<img class=\"cat-img\" src=\"", "\"", at),
                           Between(page, "<span class=\"cat-name\">", "</span>", at)});
        // The element opens exactly so: one class, then the id.
        const std::string opening = "<li class=\"" + entries.back().kind + "\" data-id=\"" + entries.back().id + "\">";
        // compare returning 0 means the page at `at` starts with exactly this opening.
        EXPECT_EQ(page.compare(at, opening.size(), opening), 0) << page.substr(at, opening.size());
    }
    // Children follow their parent: 13 comes right after 12 although it is stored after 14. The
    // picture URL and names are HTML-escaped, for example & becomes &amp;.
    const std::vector<Entry> expected = {{"cat-sup", "12", m_shoePicture, "鞋子"},
                                         {"cat-sub", "13", "http://img.example/a.gif?x=1&amp;y=2", "靴&lt;子&gt;"},
                                         {"cat-sup", "14", "", "帽子"},
                                         {"cat-sub", "15", "", "草帽"}};
    EXPECT_TRUE(entries == expected) << page;
    // Without the session the category page redirects.
    EXPECT_EQ(Get("http://" + std::string(kCategoryHost) + "/shop_category.htm", false).status, 302);
}

TEST_F(ShopReadingPagesTest, TheProductListOfOneCategoryListsItsItems) {
    struct Case {
        const char* category;
        std::vector<std::string> ids;
    } cases[] = {{"-1", {"1", "2", "3"}}, {"12", {"2"}}, {"13", {"1"}}, {"0", {"3"}}, {"15", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const std::string page =
            Text(Get("http://" + std::string(kCategoryHost) + marketsim::kProductListPath + "?cat=" + c.category + "&page=1"));
        std::vector<std::string> ids;
        const std::string marker = "name=\"productID\" value=\"";
        // Collects the productID input values in page order.
        for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1))
            ids.push_back(Between(page, marker, "\"", at));
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(ShopReadingPagesTest, APictureAddressAnswersWithItsBytes) {
    const RawAnswer picture = Get(m_shoePicture, false);  // public, no session needed
    ASSERT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, std::string("\xff\xd8\xff\xe0\0JFIF\r\n", 11));
    EXPECT_EQ(picture.Header("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture.Header("Content-Encoding"), "");  // never compressed, though asked

    // An upper-case ".GIF" extension and a space in the name still give image/gif.
    const std::string gif = m_shop.AddPicture("a b.GIF", "GIF89a").url;
    EXPECT_EQ(Get(gif).body, "GIF89a");
    EXPECT_EQ(Get(gif).Header("Content-Type"), "image/gif");
    const std::size_t slash = m_shoePicture.rfind('/');
    // A made-up id under the same prefix answers 404.
    EXPECT_EQ(Get(m_shoePicture.substr(0, slash) + "/999999.jpg").status, 404);

    // front() is still the shoe picture, added first; once it is removed, its address answers 404.
    m_shop.RemovePicture(m_shop.pictures.front().id);
    EXPECT_EQ(Get(m_shoePicture).status, 404);
}

// Each case is sent once, in order, and the request log must hold one entry per case in the same
// order. None of them carries a token, yet the ones asking for a change are marked. Method alone
// does not decide: a GET to the theme setter is marked, while a POST to the picture home is not.
TEST_F(ShopReadingPagesTest, EveryRequestThatAsksForAChangeIsMarkedWhetherOrNotItSucceeds) {
    const std::string design = "http://" + std::string(kDesignHost);
    const std::string category = "http://" + std::string(kCategoryHost);
    const std::string picture = "http://tadget.taobao.com";
    const std::string editAddress = m_shop.FindModule("201")->dataUri;
    struct Case {
        const char* method;
        std::string url;
        bool changes;
    } cases[] = {
        {"GET", "http://login.taobao.com/member/login.jhtml", false},
        {"POST", "http://login.taobao.com/member/login.jhtml", false},
        {"GET", design + "/design.htm", false},
        {"GET", design + "/shop/design.htm", false},
        {"GET", design + editAddress, false},
        {"GET", category + "/shop_category.htm", false},
        {"GET", category + marketsim::kProductListPath + "?cat=12&page=1", false},
        {"POST", picture + "/picture/pic/home.htm", false},
        {"GET", m_shoePicture, false},
        {"POST", design + editAddress, true},
        {"POST", design + "/jsonResult.htm", true},
        {"POST", design + "/shop/design.htm?action=shop/page_action&event_submit_do_publish=true", true},
        {"GET", design + "/shop/sup/super_theme_common.do?id=3&method=setTheme", true},
        {"GET", design + "/shop/upgrade_wangpu.htm", true},
        {"POST", "http://siteadmin.taobao.com/userback/saveBackComment.htm", true},
        {"POST", picture + "/json/addPictureByActiveX.htm", true},
        {"POST", picture + "/picture/uploadForActiveX.htm", true},
        {"POST", picture + "/picture/delete_picture.htm", true},
        {"POST", category + "/shopCategory.htm", true},
        {"GET", category + marketsim::kProductListPath + "?sub_command=addCategory&cat=12&id=J_1", true},
        {"POST", category + marketsim::kProductListPath + "?sub_command=addCategoryList&cat=12", true},
    };
    // The same body "x=1" goes with every case, GET included.
    for (const Case& c : cases) Request(c.method, c.url, "x=1");
    const auto requests = m_server.Requests();
    // std::size counts the cases array.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].changesShop, cases[i].changes) << cases[i].method << " " << cases[i].url;
}

}  // namespace
