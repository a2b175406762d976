// Item categorisation through the library object against the simulated marketplace: the
// product-list pages, the dictionary download, the addCategory requests and the shop's products
// afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CategoryDictionary.h"
#include "DictionaryFile.h"
#include "ScratchFolder.h"
#include "Tessamo.h"
#include "marketsim/CategoryPages.h"
#include "marketsim/PageText.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/messages.h"
#include "platform/net.h"
#include "platform/text.h"
#include "tessamo.h"

namespace {

// Host of the product-list pages; the request helpers below filter by this host and the
// product-list path, and the session cookie is added under it.
constexpr char kCategoryHost[] = "shop.taobao.com";

using Assignment = std::pair<std::string, std::string>;  // category id, product id

// Each test gets a fresh scratch folder, a simulated server the proxy points at, a logged-in shop,
// and the library object wired to a token and a message window that counts progress messages.
class CategorizeItemsTest : public ::testing::Test {
protected:
    // Order matters: the server must be started before the proxy is pointed at it and routes are
    // installed. served.db is only written by ServeDictionary, which tests call after SetUp and
    // before Run.
    void SetUp() override {
        ASSERT_TRUE(m_scratch.Made());
        std::filesystem::create_directories(m_scratch.PathOf("dict"));
        CategoryDictionary::SetFolder(m_scratch.PathOf("dict"));
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        marketsim::InstallCategoryPages(m_server, m_shop);
        marketsim::InstallDictionaryDownload(m_server, m_scratch.PathOf("served.db"));

        // Cookies are cleared first so nothing from an earlier test rides along. The session
        // cookie is then added for the whole domain, so page and addCategory requests carry it.
        m_shop.loggedIn = true;
        plat::net::cookies::Clear();
        plat::net::cookies::Add(kCategoryHost, m_shop.SessionCookie() +
                                                   "; Domain=.taobao.com; Path=/");

        // The interface is cast to Tessamo so tests can reach m_dictionary and the page methods.
        // TearDown hands it back through FreeTaobaoIf.
        m_library = static_cast<Tessamo*>(GetTaobaoIf());
        ASSERT_NE(m_library, nullptr);
        // The shop's form token, in UTF-16. The add requests must echo it as _tb_token_, as the
        // prefix check in the first test shows.
        m_library->SetTbToken(plat::text::Utf8ToUtf16(m_shop.formToken).c_str());
        // Only progress messages whose two parameters are both zero are counted. The count is
        // current only after DeliverPending, which Run calls.
        m_window = plat::messages::Register([this](unsigned message, uintptr_t wParam, intptr_t lParam) {
            if (message == WM_CATEGORIZE_PROGRESS && wParam == 0 && lParam == 0) ++m_progress;
        });
        m_library->SetNotifyWindow(m_window);
    }
    // The dictionary folder is static, so it is reset to "" rather than left pointing into this
    // test's scratch folder.
    void TearDown() override {
        plat::messages::Unregister(m_window);
        FreeTaobaoIf(m_library);
        CategoryDictionary::SetFolder("");
        plat::net::cookies::Clear();
    }

    // The dictionary the server hands out, and the configuration that names the server.
    void ServeDictionary(const std::vector<dictionary_test::Record>& records) {
        // Builds the dictionary file that the download route hands out.
        ASSERT_TRUE(dictionary_test::BuildDictionaryFile(m_scratch.PathOf("served.db"), records));
        // A dictionary is looked for only when the dict folder's config.ini names a host. This
        // line writes that config.ini, naming dict.vendor.test as the host.
        m_scratch.Write("dict/config.ini", "[common]\r\ndbip=dict.vendor.test\r\n");
    }
    // Ids come back in the order of the names. Tests index them with TitleKind::category, so
    // {"鞋子", "鞋子-靴子", ...} gives categories[0] for 鞋子.
    std::vector<std::string> AddCategories(const std::vector<std::string>& names) {
        std::vector<std::string> ids;
        for (const auto& name : names) ids.push_back(m_shop.AddCategory(name, "", "").id);
        return ids;
    }
    void AddProducts(const std::vector<std::pair<std::string, std::string>>& products) {
        for (const auto& [id, title] : products) m_shop.AddProduct(id, title);
    }

    // Going by the tests, CategorizeItems returns 1 for a run, 0 when the shop has no products and
    // -1 when the first page cannot be read. In every case the dictionary must be closed again
    // afterwards.
    int Run() {
        const int result = m_library->CategorizeItems();
        EXPECT_EQ(m_library->m_dictionary, nullptr) << "the dictionary stays open after the run";
        plat::messages::DeliverPending();
        return result;
    }

    // Page fetches and addCategory requests alike, in the order the server received them.
    std::vector<marketsim::HttpRequest> ListRequests() const { return m_server.RequestsTo(kCategoryHost, marketsim::kProductListPath); }
    // Only addCategory requests are kept, in sending order. Each id parameter must start with
    // "J_", which is stripped, so id=J_5 yields product "5".
    std::vector<Assignment> AddCategoryRequests() const {
        std::vector<Assignment> sent;
        for (const auto& request : ListRequests()) {
            if (request.QueryParam("sub_command") != "addCategory") continue;
            std::string id = request.QueryParam("id");
            EXPECT_EQ(id.substr(0, 2), "J_");
            sent.emplace_back(request.QueryParam("cat"), id.substr(2));
        }
        return sent;
    }
    // Requests with no sub_command are page fetches. Their page parameter is kept as text,
    // starting at "1".
    std::vector<std::string> PagesRequested() const {
        std::vector<std::string> pages;
        for (const auto& request : ListRequests())
            if (request.QueryParam("sub_command").empty()) pages.push_back(request.QueryParam("page"));
        return pages;
    }
    // The products are read while the shop's lock is held.
    std::map<std::string, std::vector<std::string>> CategoriesOfProducts() {
        std::map<std::string, std::vector<std::string>> categories;
        auto lock = m_shop.Lock();
        for (const auto& product : m_shop.products) categories[product.id] = product.categoryIds;
        return categories;
    }

    // Puts a route in front of the product-list pages that answers some requests itself.
    void Intercept(std::function<bool(const marketsim::HttpRequest&, marketsim::HttpResponse&)> answer) {
        // The route replaces the installed product-list route for the rest of the test. When
        // answer returns false, the request falls through to the shop's normal answer.
        m_server.Route(kCategoryHost, marketsim::kProductListPath, [this, answer](const marketsim::HttpRequest& request) {
            marketsim::HttpResponse response;
            if (answer(request, response)) return response;
            return marketsim::AnswerProductListRequest(request, m_shop);
        });
    }

    // Scratch folder holding the dictionary folder, served.db and the dict configuration.
    ScratchFolder m_scratch;
    marketsim::Server m_server;
    marketsim::Shop m_shop;
    Tessamo* m_library = nullptr;
    plat::messages::Handle m_window = nullptr;
    // Progress messages counted by the registered window.
    int m_progress = 0;
};

// Titles by the category they must end in; the first kind of each pair of the table decides.
struct TitleKind {
    const char* title;
    // Index into the ids returned by AddCategories.
    int category;    // index into the categories, -1 none
    bool direct;     // decided by the name (or a plain-list keyword), sent at once
};

// Seven title kinds. Products use kKinds[i % 7], so 85 products cycle through the kinds twelve
// times and then take the first one more.
const TitleKind kKinds[] = {
    {"新款鞋子", 0, true},            // name in the title
    {"真皮靴子", 1, true},            // child name of "鞋子-靴子"
    {"马丁短款", 1, false},           // keyword of the child's key, stored with a line feed
    {"手提钱包", 2, false},           // best keyword of 包包 (80)
    {"运动鞋 钱包", 0, false},        // 70 for 鞋子 beats 60 for 包包
    {"棒球帽", 3, true},              // plain-list keyword scores 100
    {"无关商品", -1, false},
};

TEST_F(CategorizeItemsTest, SortsEveryPageAndSendsDirectMatchesFirstThenPendingInIdOrder) {
    // Keywords come as [word,score] entries or as a plain comma list. The 靴子 key carries a
    // trailing line feed, which the 马丁 kind relies on.
    ServeDictionary({
        {u"鞋子", u"[运动鞋,70][皮鞋,70]"},
        {u"靴子\n", u"[马丁,90]"},
        {u"包包", u"[手提,80][钱包,60]"},
        {u"帽子", u"棒球帽,渔夫帽"},
    });
    const auto categories = AddCategories({"鞋子", "鞋子-靴子", "包包", "帽子"});
    // Ids of different lengths, so that text order differs from numeric order.
    std::vector<std::pair<std::string, std::string>> products;
    // The ids are 5, 18, 31, … up to 5 + 84 × 13 = 1097. As text, "109" sorts before "18", so
    // sending in numeric order would fail the comparison.
    for (int i = 0; i < 85; ++i)
        products.emplace_back(std::to_string(5 + i * 13), std::string(kKinds[i % 7].title) + std::to_string(i));
    AddProducts(products);

    ASSERT_EQ(Run(), 1);

    std::vector<Assignment> expectedRequests;
    std::map<std::string, std::vector<std::string>> expectedCategories;
    // The expected requests are rebuilt page by page. Within a page, direct matches go in page
    // order, then that page's pending matches in id-text order.
    for (size_t first = 0; first < products.size(); first += marketsim::kProductsPerListPage) {
        // std::map orders the pending entries by id as text, which is the order the run must send
        // them in.
        std::map<std::string, std::string> pending;  // ordered by id text
        for (size_t i = first; i < std::min(products.size(), first + marketsim::kProductsPerListPage); ++i) {
            const TitleKind& kind = kKinds[i % 7];
            expectedCategories[products[i].first] = {};
            // A product with no category still gets an entry, expecting an empty category list.
            if (kind.category < 0) continue;
            expectedCategories[products[i].first] = {categories[kind.category]};
            if (kind.direct)
                expectedRequests.emplace_back(categories[kind.category], products[i].first);
            else
                pending[products[i].first] = categories[kind.category];
        }
        // Pending assignments follow every direct one of the same page, never those of the next
        // page.
        for (const auto& [product, category] : pending) expectedRequests.emplace_back(category, product);
    }
    EXPECT_EQ(AddCategoryRequests(), expectedRequests);
    EXPECT_EQ(CategoriesOfProducts(), expectedCategories);
    // Three pages hold products. Page 4 is fetched, comes back empty and ends the run, so there is
    // one progress message for each page with products.
    EXPECT_EQ(PagesRequested(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(m_progress, 3);
    // The dictionary is downloaded only once for the whole run.
    EXPECT_EQ(m_server.RequestsTo("*", marketsim::kDictionaryPath).size(), 1u);

    const auto requests = ListRequests();
    EXPECT_EQ(requests.front().target, "http://shop.taobao.com/shop_category_product_list_new.htm?cat=-1&title=null&page=1");
    const auto add = std::find_if(requests.begin(), requests.end(),
                                  [](const auto& r) { return r.QueryParam("sub_command") == "addCategory"; });
    ASSERT_NE(add, requests.end());
    // Product 5 is the first product, and its kind is a direct match for 鞋子, so its request comes
    // first. The rnd value after the prefix may be any signed integer text.
    const std::string prefix = "http://shop.taobao.com/shop_category_product_list_new.htm?sub_command=addCategory&cat=" +
                               categories[0] + "&_tb_token_=" + m_shop.formToken + "&id=J_5&_input_charset=utf-8&rnd=";
    ASSERT_EQ(add->target.substr(0, prefix.size()), prefix);
    const std::string rnd = add->target.substr(prefix.size());
    EXPECT_FALSE(rnd.empty());
    EXPECT_EQ(rnd.find_first_not_of("-0123456789"), std::string::npos) << rnd;
}

TEST_F(CategorizeItemsTest, WithoutADictionaryOnlyNamesDecide) {
    // The dict folder does not exist: nothing is downloaded or created, look-ups find nothing.
    CategoryDictionary::SetFolder(m_scratch.PathOf("nowhere/dict"));
    const auto categories = AddCategories({"鞋子", "鞋子-靴子", "包包", "帽子"});
    std::vector<std::pair<std::string, std::string>> products;
    // Products 100 to 106 take one title of each kind. Without a dictionary only the two name
    // matches, 100 and 101, are sent; even the plain-list keyword kind finds nothing.
    for (int i = 0; i < 7; ++i) products.emplace_back(std::to_string(100 + i), kKinds[i].title);
    AddProducts(products);

    ASSERT_EQ(Run(), 1);

    EXPECT_EQ(AddCategoryRequests(), (std::vector<Assignment>{{categories[0], "100"}, {categories[1], "101"}}));
    EXPECT_FALSE(std::filesystem::exists(m_scratch.PathOf("nowhere")));
    EXPECT_EQ(m_progress, 1);
}

TEST_F(CategorizeItemsTest, RefusedPendingAssignmentEndsThatPagesPendingOnly) {
    ServeDictionary({{u"包包", u"[钱包,60]"}});
    const auto categories = AddCategories({"包包", "帽子"});
    // Page 1: two direct matches (the first refused) and pending 11, 12, 13; page 2: pending 51, 52.
    std::vector<std::pair<std::string, std::string>> products = {
        {"13", "钱包甲"}, {"2", "帽子甲"}, {"11", "钱包乙"}, {"3", "帽子乙"}, {"12", "钱包丙"}};
    // The 35 unrelated products bring page 1 to 40 rows, which pushes 52 and 51 onto page 2.
    for (int i = 0; i < 35; ++i) products.emplace_back(std::to_string(1000 + i), "无关" + std::to_string(i));
    products.insert(products.end(), {{"52", "钱包丁"}, {"51", "钱包戊"}});
    AddProducts(products);
    // Refuses one direct assignment (J_2) and one pending one (J_12) with a GBK JSON message.
    // Every other request reaches the shop.
    Intercept([](const marketsim::HttpRequest& request, marketsim::HttpResponse& response) {
        const std::string id = request.QueryParam("id");
        if (id != "J_2" && id != "J_12") return false;
        response = marketsim::HttpResponse::Text(marketsim::Gbk("{\"message\":\"操作失败\"}"));
        return true;
    });

    ASSERT_EQ(Run(), 1);

    const std::string bags = categories[0], hats = categories[1];
    EXPECT_EQ(AddCategoryRequests(), (std::vector<Assignment>{
                                          {hats, "2"}, {hats, "3"},          // direct: a refusal changes nothing
                                          {bags, "11"}, {bags, "12"},        // 12 refused: 13 is not sent
                                          {bags, "51"}, {bags, "52"}}));     // the next page goes on
    auto assigned = CategoriesOfProducts();
    EXPECT_EQ(assigned["3"], std::vector<std::string>{hats});
    // Product 13 comes after 12 in id-text order, so the refusal of 12 stops it from being sent.
    EXPECT_TRUE(assigned["13"].empty());
    EXPECT_EQ(assigned["52"], std::vector<std::string>{bags});
    EXPECT_EQ(m_progress, 2);
}

TEST_F(CategorizeItemsTest, UnreadableFirstPageFails) {
    AddCategories({"鞋子"});
    AddProducts({{"1", "鞋子"}});
    // Kept so each case can restore the session cookie, because one case clears all cookies.
    const std::string cookie = m_shop.SessionCookie() + "; Domain=.taobao.com; Path=/";
    struct Case {
        const char* why;
        std::function<void()> arrange;
    } cases[] = {
        {"server error", [this] { m_server.AddFault(kCategoryHost, marketsim::kProductListPath, {marketsim::FaultKind::Status, 500, -1}); }},
        {"connection closed halfway", [this] { m_server.AddFault(kCategoryHost, marketsim::kProductListPath, {marketsim::FaultKind::CloseMidAnswer, 200, -1}); }},
        {"no session cookie: sent to the login page", [] { plat::net::cookies::Clear(); }},
        // Last: the route cannot be taken away again.
        {"not the categorisation page", [this] {
             Intercept([](const marketsim::HttpRequest&, marketsim::HttpResponse& response) {
                 response = marketsim::HttpResponse::Text(marketsim::Gbk("<html>系统繁忙，请稍后再试</html>"));
                 return true;
             });
         }},
    };
    // Faults and the request log are cleared before each case, so PagesRequested sees only this
    // case's fetches. Each case must fail after asking for page 1 alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        m_server.ClearFaults();
        m_server.ClearRequests();
        plat::net::cookies::Add(kCategoryHost, cookie);
        c.arrange();
        EXPECT_EQ(Run(), -1);
        EXPECT_EQ(PagesRequested(), std::vector<std::string>{"1"});
        EXPECT_TRUE(AddCategoryRequests().empty());
        EXPECT_EQ(m_progress, 0);
    }
    // No case assigned anything, so product 1 keeps no category.
    EXPECT_TRUE(CategoriesOfProducts()["1"].empty());
}

TEST_F(CategorizeItemsTest, ShopWithoutProductsHasNothingToDo) {
    AddCategories({"鞋子"});
    // With no products the result is 0, and neither progress nor a second page follows.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(PagesRequested(), std::vector<std::string>{"1"});
    EXPECT_EQ(m_progress, 0);
}

TEST_F(CategorizeItemsTest, EmptySecondPageEndsTheRunAfterOneProgressMessage) {
    const auto categories = AddCategories({"鞋子"});
    // Forty products fill page 1. Page 2 comes back empty and ends the run.
    for (int i = 0; i < 40; ++i) m_shop.AddProduct("", "鞋子" + std::to_string(i));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PagesRequested(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(AddCategoryRequests().size(), 40u);
    EXPECT_EQ(m_progress, 1);
}

TEST_F(CategorizeItemsTest, ListRepeatingItsLastPageEndsTheRun) {
    const auto categories = AddCategories({"鞋子"});
    for (int i = 0; i < 50; ++i) m_shop.AddProduct(std::to_string(i + 1), "鞋子" + std::to_string(i));
    // Every page number past the end answers with the last page, as some lists do.
    Intercept([this](const marketsim::HttpRequest& request, marketsim::HttpResponse& response) {
        const std::string page = request.QueryParam("page");
        // Page 1 passes through, and so does any request without a page parameter, which covers
        // the addCategory requests.
        if (page.empty() || page == "1") return false;
        std::string html;
        {
            auto lock = m_shop.Lock();
            // The page-2 markup is built while the shop's lock is held and served for every page
            // from 2 up. Page 3 repeats page 2, so the run stops there without a third progress
            // message.
            html = marketsim::ProductListPageHtml(m_shop, 2);
        }
        response = marketsim::HttpResponse::Text(marketsim::Gbk(html));
        return true;
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PagesRequested(), (std::vector<std::string>{"1", "2", "3"}));
    for (const auto& [productId, categoryIds] : CategoriesOfProducts())
        EXPECT_EQ(categoryIds, std::vector<std::string>{categories[0]}) << "product " << productId;
    EXPECT_EQ(m_progress, 2);
}

TEST_F(CategorizeItemsTest, ServerErrorOnPageThreeEndsTheListAfterTwoPages) {
    const auto categories = AddCategories({"鞋子"});
    for (int i = 0; i < 100; ++i) m_shop.AddProduct(std::to_string(i + 1), "鞋子" + std::to_string(i));
    // Products 81 to 100 would be on page 3. An error after page 1 ends the list, and Run still
    // returns 1, unlike a failing first page.
    Intercept([](const marketsim::HttpRequest& request, marketsim::HttpResponse& response) {
        if (request.QueryParam("page") != "3") return false;
        response = marketsim::HttpResponse::Text("internal error");
        response.status = 500;
        return true;
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(PagesRequested(), (std::vector<std::string>{"1", "2", "3"}));
    auto assigned = CategoriesOfProducts();
    EXPECT_EQ(assigned["80"], std::vector<std::string>{categories[0]});
    EXPECT_TRUE(assigned["81"].empty());
    EXPECT_EQ(m_progress, 2);
}

TEST_F(CategorizeItemsTest, BrokenMarkupSkipsUnreadableRowsAndEndsAtAnUnreadableTable) {
    const auto categories = AddCategories({"鞋子"});
    for (int i = 0; i < 90; ++i) m_shop.AddProduct(std::to_string(i + 1), "鞋子" + std::to_string(i));
    Intercept([this](const marketsim::HttpRequest& request, marketsim::HttpResponse& response) {
        const std::string page = request.QueryParam("page");
        // Only the fetches of pages 1 and 2 are altered; assignments and later pages reach the
        // shop unchanged.
        if (!request.QueryParam("sub_command").empty() || (page != "1" && page != "2")) return false;
        response = marketsim::AnswerProductListRequest(request, m_shop);
        std::string& body = response.body;
        if (page == "1") {
            // Row of product 2 loses its id; the row of product 3 has no third cell.
            body.replace(body.find("value=\"2\""), 9, "value=\"\"");
            const size_t row3 = body.find("id=\"J_Row3\"");
            // Removes the opening "<td" of two cells in row 3, so the row no longer has its third
            // cell.
            body.erase(body.find("<td class=\"cats\"", row3), 3);
            body.erase(body.find("<td class=\"title\"", row3), 3);
        } else {
            // With the table unterminated, none of page 2's rows are sent and no progress message
            // is posted for that page. Page 3 is never fetched.
            body.resize(body.find("J_Row60"));  // cut short: the table never ends
        }
        return true;
    });

    EXPECT_EQ(Run(), 1);

    std::vector<Assignment> expected;
    for (int i = 1; i <= 40; ++i)
        if (i != 2 && i != 3) expected.emplace_back(categories[0], std::to_string(i));
    EXPECT_EQ(AddCategoryRequests(), expected);
    EXPECT_EQ(PagesRequested(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(m_progress, 1);
}

TEST_F(CategorizeItemsTest, TextsOutsideGbkArriveAsCharacterReferencesOnBothSides) {
    ServeDictionary({{u"马丁", u"[\u2603,70]"}});  // a snowman: not in GBK, so never in a page
    // The category name is given in UTF-8. The page shows it as a numeric character reference,
    // since GBK cannot carry the second character.
    const auto categories = AddCategories({"靴\xF0\x9F\x91\xA2", "马丁"});   // "靴👢"
    AddProducts({{"1", "高帮靴\xF0\x9F\x91\xA2"},      // carries the category name's reference
                 {"2", "靴子"},                        // 靴 alone is not the name
                 {"3", "马丁\xE2\x98\x83"},            // ends with a snowman: name match
                 {"4", "\xE2\x98\x83 雪人"}});         // snowman keyword: its reference is not it
    ASSERT_EQ(Run(), 1);
    // Product 1 matches the category through the reference in its title. Product 4's snowman
    // keyword finds nothing.
    EXPECT_EQ(AddCategoryRequests(), (std::vector<Assignment>{{categories[0], "1"}, {categories[1], "3"}}));

    std::u16string html;
    // Page index 0 fetches page "1".
    ASSERT_EQ(m_library->GetProductListPage(0, html), 1);
    EXPECT_NE(html.find(u"<option value=\"" + plat::text::Utf8ToUtf16(categories[0]) + u"\">靴&#128098;</option>"),
              std::u16string::npos);
}

TEST_F(CategorizeItemsTest, WithoutATokenTheMarketplaceRefusesEveryAssignment) {
    AddCategories({"鞋子"});
    AddProducts({{"1", "鞋子"}});
    // With no token the _tb_token_ parameter goes out empty. The shop refuses it, yet the run
    // still counts as done.
    m_library->SetTbToken(nullptr);
    EXPECT_EQ(Run(), 1);
    const auto requests = ListRequests();
    ASSERT_EQ(AddCategoryRequests().size(), 1u);
    // requests[0] is the fetch of page 1, so requests[1] is the single assignment.
    EXPECT_NE(requests[1].target.find("&_tb_token_=&id=J_1&"), std::string::npos) << requests[1].target;
    EXPECT_TRUE(CategoriesOfProducts()["1"].empty());
}

TEST_F(CategorizeItemsTest, ProductListPageResults) {
    m_shop.AddProduct("7", "鞋子");
    std::u16string html = u"unchanged";
    EXPECT_EQ(m_library->GetProductListPage(0, html), 1);
    EXPECT_NE(html.find(u"value=\"7\""), std::u16string::npos);
    // Index 4 asks for page "5". A page past the end is still the categorisation page, with an
    // empty list.
    EXPECT_EQ(m_library->GetProductListPage(4, html), 1);   // past the end: an empty list, still the page
    EXPECT_EQ(ListRequests().back().QueryParam("page"), "5");

    Intercept([](const marketsim::HttpRequest& request, marketsim::HttpResponse& response) {
        // Page "1" answers with an empty body; every other page answers with unrelated markup.
        response = marketsim::HttpResponse::Text(request.QueryParam("page") == "1" ? "" : "<html>other</html>");
        return true;
    });
    html = u"unchanged";
    EXPECT_EQ(m_library->GetProductListPage(0, html), -1);   // empty answer
    EXPECT_EQ(m_library->GetProductListPage(1, html), 0);    // not the categorisation page
    // Neither failure touches the output string.
    EXPECT_EQ(html, u"unchanged");
}

TEST_F(CategorizeItemsTest, AddCategoryListPostsEveryProductInOneRequest) {
    const auto categories = AddCategories({"鞋子"});
    AddProducts({{"1", "a"}, {"22", "b"}, {"3", "c"}});
    const std::u16string category = plat::text::Utf8ToUtf16(categories[0]);

    // Both products go in one POST, in the order given: 22 before 1.
    EXPECT_EQ(m_library->AddCategoryList(category.c_str(), {u"22", u"1"}), 1);

    const auto requests = ListRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "http://shop.taobao.com/shop_category_product_list_new.htm?sub_command=addCategoryList&cat=" +
                                      categories[0] + "&s_cat=0&_tb_token_=" + m_shop.formToken);
    // The token is repeated in the body, with one productID field per product.
    EXPECT_EQ(requests[0].body, "_tb_token_=" + m_shop.formToken + "&productID=22&productID=1");
    auto assigned = CategoriesOfProducts();
    EXPECT_EQ(assigned["22"], std::vector<std::string>{categories[0]});
    EXPECT_EQ(assigned["1"], std::vector<std::string>{categories[0]});
    EXPECT_TRUE(assigned["3"].empty());

    // Without the session the answer is empty (the login page is not served here): failure.
    plat::net::cookies::Clear();
    // With the cookies cleared the answer is empty, so the call returns -1 and product 3 stays
    // unassigned.
    EXPECT_EQ(m_library->AddCategoryList(category.c_str(), {u"3"}), -1);
    EXPECT_TRUE(CategoriesOfProducts()["3"].empty());
}

}  // namespace
