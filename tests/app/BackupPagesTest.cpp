// Reading the pages a backup is made of, the layout text it saves back, and the rewriting of
// picture addresses on restore. Narrow literals are GBK bytes, as in the program.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backup/ShopPages.h"
#include "backup/ShopRestore.h"
#include "marketsim/DesignPages.h"
#include "marketsim/PageText.h"
#include "marketsim/Shop.h"
#include "platform/text.h"

namespace {

// Five modules in three sections are rendered as a design page and read back; each module appears
// under its section and region in the order added, with its prototype as pid.
TEST(BackupPages, DesignPageGivesItsFormSectionsModulesAndEditAddresses) {
    marketsim::Shop shop;
    for (const auto& [section, region, prototype, id] :
         {std::tuple{marketsim::ShopSection::Head, "main", "2", "101"}, {marketsim::ShopSection::Body, "main", "3", "201"},
          {marketsim::ShopSection::Body, "main", "6", "202"}, {marketsim::ShopSection::Body, "sub", "3", "203"},
          {marketsim::ShopSection::Foot, "main", "4", "301"}})
        shop.AddModule(marketsim::MakeModule(section, region, prototype, id, "<p>x</p>"));
    const std::string page = marketsim::Gbk(marketsim::DesignPageHtml(shop, marketsim::DesignHosts()));

    CPageLayout layout;
    std::vector<CPageModule> modules;
    ASSERT_TRUE(ReadDesignLayout(page, layout, modules));
    EXPECT_EQ(LayoutText(layout),
              "{hd:[{id:30011,pid:1,main:[{id:101,pid:2}]}],bd:[{id:30012,pid:3,main:[{id:201,pid:3},{id:202,pid:6}],"
              "sub:[{id:203,pid:3}]}],ft:[{id:30013,pid:5,main:[{id:301,pid:4}]}]}");
    // The module list follows page order, so index 3 is the fourth module added, 203 in region
    // "sub".
    ASSERT_EQ(modules.size(), 5u);
    EXPECT_EQ(modules[3].id, "203");
    EXPECT_EQ(modules[3].sectionKey, "bd");
    EXPECT_EQ(modules[3].region, "sub");
    EXPECT_EQ(modules[3].editUri, shop.EditAddress(*shop.FindModule("203")));

    const std::string body = LayoutSaveBody(layout, "new/token");
    // rfind with position 0 tests that the body starts with the token and action; '/' is encoded
    // as %2F and '_' as %5F.
    EXPECT_EQ(body.rfind("_tb_token_=new%2Ftoken&action=layout%2Flayout%5Faction&", 0), 0u) << body;
    // The layout text is form-encoded as well: '{' as %7B, ':' as %3A, '[' as %5B.
    EXPECT_NE(body.find("&pageId=" + shop.pageId + "&layout=%7Bhd%3A%5B"), std::string::npos) << body;
}

TEST(BackupPages, PagesWithoutTheLayoutAreRefused) {
    CPageLayout layout;
    std::vector<CPageModule> modules;
    const std::string form = "<form id=\"J_Save\"><input type=\"hidden\" name=\"pageId\" value=\"1\"></form>";
    // A page without the save form is refused.
    EXPECT_FALSE(ReadDesignLayout("<html>请先登录</html>", layout, modules));
    EXPECT_FALSE(ReadDesignLayout(form + "<div class=\"section\" id=\"hd-simple\"></div>", layout, modules));
    // A refused page leaves no sections behind in the layout.
    EXPECT_TRUE(layout.sections.empty());
}

TEST(BackupPages, EmptySectionIsWrittenWithoutRegions) {
    CPageLayout layout;
    // Each section is {key, id, pid, modules}, and each module {id, pid, region}.
    layout.sections = {{"hd", "1", "1", {}}, {"bd", "2", "3", {{"5", "3", "main"}, {"6", "3", "sub"}, {"7", "6", "main"}}},
                       {"ft", "3", "5", {}}};
    // A section with no modules is written as id and pid alone; regions follow module order, so
    // the two separate runs of "main" stay apart rather than being merged.
    EXPECT_EQ(LayoutText(layout),
              "{hd:[{id:1,pid:1}],bd:[{id:2,pid:3,main:[{id:5,pid:3}],sub:[{id:6,pid:3}],main:[{id:7,pid:6}]}],"
              "ft:[{id:3,pid:5}]}");
}

TEST(BackupPages, ModuleEditorCodeIsUnescaped) {
    std::string code;
    // The textarea named "summary" is unescaped, and its CR LF is kept.
    ASSERT_TRUE(ReadModuleEditorCode(
        "<form><textarea name=\"summary\">&lt;img src=&quot;a.jpg?x=1&amp;y=2&quot;&gt;\r\n中文&#39;</textarea>",
        code));
    EXPECT_EQ(code, "<img src=\"a.jpg?x=1&y=2\">\r\n中文'");
    // Single quotes and extra attributes are accepted; an empty textarea is found and gives empty
    // code.
    ASSERT_TRUE(ReadModuleEditorCode("<textarea name='summary' rows=\"3\"></textarea>", code));
    EXPECT_EQ(code, "");
    // A page without the textarea is refused.
    EXPECT_FALSE(ReadModuleEditorCode("<p>模块不存在</p>", code));
}

TEST(BackupPages, HtmlUnescape) {
    const std::pair<const char*, const char*> cases[] = {
        {"a&amp;b", "a&b"},           {"&lt;&gt;&quot;&#39;&apos;", "<>\"''"},
        {"&#20013;&#x6587;", "中文"},  {"&amp;lt;", "&lt;"},
        {"&nbsp;&#;&#xZZ;&", "&nbsp;&#;&#xZZ;&"},  // unknown or broken references stay
        {"&#128512;", "&#128512;"},   // a character GBK cannot write
    };
    for (const auto& [escaped, plain] : cases) EXPECT_EQ(HtmlUnescape(escaped), plain) << escaped;
}

TEST(BackupPages, CategoryTreeWithSubCategoriesAfterTheirParent) {
    const std::string page =
        "<ul id=\"J_CatList\">\n"
        "<li class=\"J_Cat cat-sup\" data-id=\"11\"><img class=\"cat-img\" src=\"http://p/a.jpg?x=1&amp;y=2\">"
        "<span class=\"cat-name\">衣服 &amp; 鞋</span></li>\n"
        "<li class=\"J_Cat cat-sub\" data-id=\"12\"><img class=\"cat-img\" src=\"\"><span class=\"cat-name\">上衣</span></li>\n"
        "<li class=\"J_Cat cat-sup\" data-id=\"13\"><img class=\"cat-img\" src=\"\"><span class=\"cat-name\">帽子</span></li>\n"
        "<li class=\"selected\" data-id=\"9\">分类管理</li></ul>";
    // An item marked cat-sub belongs to the nearest cat-sup before it; an li without J_Cat is not
    // a category.
    const std::vector<CSavedCategory> tree = ReadCategoryTree(page);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].id, "11");
    EXPECT_EQ(tree[0].name, "衣服 & 鞋");
    // References in the src attribute are unescaped too.
    EXPECT_EQ(tree[0].pictureUrl, "http://p/a.jpg?x=1&y=2");
    ASSERT_EQ(tree[0].subs.size(), 1u);
    EXPECT_EQ(tree[0].subs[0].name, "上衣");
    EXPECT_EQ(tree[1].name, "帽子");
    EXPECT_TRUE(tree[1].subs.empty());
}

TEST(BackupPages, PictureListingAndProductList) {
    const std::string listing =
        "<ul class=\"pic-list\">\n<li class='pic check  hidden ' data-id='7' data-name='ornamain&#39;a.jpg'>"
        "<img src='http://img/7.jpg'></li>\n<li class='pic check  hidden ' data-id='8' data-name='ornamain图.gif'>"
        "<img src='http://img/8.gif'></li>\n</ul>";
    const std::vector<CListedPicture> pictures = ReadPictureListing(listing);
    ASSERT_EQ(pictures.size(), 2u);
    // data-name is unescaped; single-quoted attributes and a class with extra spaces are matched.
    EXPECT_EQ(pictures[0].name, "ornamain'a.jpg");
    EXPECT_EQ(pictures[1].id, "8");
    EXPECT_EQ(pictures[1].name, "ornamain图.gif");
    EXPECT_EQ(pictures[1].url, "http://img/8.gif");

    const std::string products =
        "<tr><td class=\"check\"><input type=\"checkbox\" name=\"productID\" value=\"5201\" /></td></tr>"
        "<tr><td class=\"check\"><input type=\"checkbox\" name=\"productID\" value=\"5202\" /></td></tr>";
    // Product ids come back in page order.
    EXPECT_EQ(ReadProductIds(products), (std::vector<std::string>{"5201", "5202"}));
}

TEST(BackupRestoreText, AddressesAreReplacedOnceAndTheLongestWins) {
    const std::map<std::string, std::string> moved{{"http://i/1.jpg", "http://i/9.jpg"},
                                                   {"http://i/1.jpg.jpg", "http://i/5.jpg"},
                                                   {"http://i/9.jpg", "http://i/7.jpg"}};
    // Replacement is a single pass: 1.jpg becomes 9.jpg and is not then turned into 7.jpg, and the
    // longer key 1.jpg.jpg is matched before its prefix 1.jpg.
    EXPECT_EQ(ReplaceAddresses("<img src=\"http://i/1.jpg\"><img src=\"http://i/1.jpg.jpg\">http://i/9.jpg", moved),
              "<img src=\"http://i/9.jpg\"><img src=\"http://i/5.jpg\">http://i/7.jpg");
    EXPECT_EQ(ReplaceAddresses("no pictures", moved), "no pictures");
    // An empty map leaves the text as it is.
    EXPECT_EQ(ReplaceAddresses("http://i/1.jpg", {}), "http://i/1.jpg");
}

}  // namespace
