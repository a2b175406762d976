// Facts scraped from the design page's text: modules, form token, shop id, edit numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesignPage.h"

namespace {

// Flattens the list into one "id/prototype@uri;" entry per module in list order, so each case
// compares a single string. No modules gives an empty string.
std::u16string Describe(const std::vector<PageModule>& modules) {
    std::u16string text;
    for (const PageModule& m : modules) text += m.id + u"/" + m.prototypeId + u"@" + m.uri + u";";
    return text;
}

struct ModulesCase {
    const char* why;
    std::u16string page;
    std::u16string expected;   // id/prototype@uri; per module
};

TEST(DesignPageScrape, ListsModulesInPageOrder) {
    const ModulesCase cases[] = {
        {"double quotes, two modules in page order",
         u"<div data-id=\"1\" data-prototypeid=\"3\" data-uri=\"/a?pageId=1&moduleId=1&\">"
         u"<div data-id=\"2\" data-prototypeid=\"6\" data-uri=\"/b\">",
         u"1/3@/a?pageId=1&moduleId=1&;2/6@/b;"},
        {"single quotes and unquoted numbers; tabs separate the attributes",
         u"<div data-id=7\tdata-prototypeid='3'  data-uri='/c'>", u"7/3@/c;"},
        {"attribute names in capitals still match, the values keep their case",
         u"<DIV DATA-ID=\"8\" DATA-PROTOTYPEID=\"3\" DATA-URI=\"/Edit?A=B\">", u"8/3@/Edit?A=B;"},
        {"a line break between the attributes is not white space here",
         u"<div data-id=\"9\"\ndata-prototypeid=\"3\" data-uri=\"/d\">", u""},
        {"attributes in another order are not a module",
         u"<div data-prototypeid=\"3\" data-id=\"9\" data-uri=\"/d\">", u""},
        {"the uri is quoted: an unquoted one is not taken",
         u"<div data-id=\"9\" data-prototypeid=\"3\" data-uri=/d>", u""},
        {"no modules at all", u"<html><body>nothing</body></html>", u""},
    };
    for (const ModulesCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A case whose page breaks any rule for the attributes gives no module at all, rather than
        // a partial one.
        EXPECT_EQ(c.expected, Describe(ListPageModules(c.page)));
    }
}

TEST(DesignPageScrape, ReadsTheFormToken) {
    EXPECT_EQ(u"AbC9x", ReadTbToken(u"<form><input type=\"hidden\" name=\"_tb_token_\" value=\"AbC9x\"></form>"));
    // Single quotes and a mix of spaces and a tab between the attributes still match, and a
    // self-closing tag is fine.
    EXPECT_EQ(u"t1", ReadTbToken(u"<input  type='hidden'\tname='_tb_token_' value='t1'/>"));
    // Only the attribute order type, name, value is recognised.
    EXPECT_EQ(u"", ReadTbToken(u"<input name=\"_tb_token_\" type=\"hidden\" value=\"AbC9x\">"));
    // An empty page gives an empty token.
    EXPECT_EQ(u"", ReadTbToken(u""));
}

TEST(DesignPageScrape, FindsTheShopId) {
    std::u16string id = u"untouched";
    EXPECT_TRUE(FindShopId(u"var cfg = {url:'/x?shop_id=12345&a=1'};", id));
    EXPECT_EQ(u"12345", id);
    // Only the first match is taken: "7", not "8".
    EXPECT_TRUE(FindShopId(u"shop_id=7 and shop_id=8", id));
    EXPECT_EQ(u"7", id);
    id = u"untouched";
    // "shop_id=abc" has no digits, and "shopid" is another name. The call returns false and leaves
    // id as it was.
    EXPECT_FALSE(FindShopId(u"shop_id=abc shopid=5", id));
    EXPECT_EQ(u"untouched", id);
}

// found is the expected return of ModuleEditNumbers. pageId and moduleId are what it must write,
// even when it returns false.
struct EditCase {
    const char* why;
    std::u16string uri;
    bool found;
    std::u16string pageId, moduleId;
};

TEST(DesignPageScrape, TakesEditNumbersUpToTheNextAmpersand) {
    const EditCase cases[] = {
        {"both followed by an ampersand", u"/x.htm?pageId=12&moduleId=34&inBody=true", true, u"12", u"34"},
        {"moduleId at the end has no ampersand after it", u"/x.htm?pageId=12&moduleId=34", false, u"12", u""},
        {"pageId missing", u"/x.htm?moduleId=34&a=1", false, u"", u"34"},
        {"empty value", u"/x.htm?pageId=&moduleId=34&a=1", false, u"", u"34"},
        {"names compare exactly", u"/x.htm?pageid=12&moduleid=34&a=1", false, u"", u""},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::u16string pageId, moduleId;
        // A number is taken only when an ampersand follows it. A missing number leaves its output
        // empty while the other may still be filled, and the result is true only when both are
        // found.
        EXPECT_EQ(c.found, ModuleEditNumbers(c.uri, pageId, moduleId));
        EXPECT_EQ(c.pageId, pageId);
        EXPECT_EQ(c.moduleId, moduleId);
    }
}

// A module of another prototype is refused before anything is sent.
TEST(DesignPageScrape, SavingRefusesModulesThatAreNotCustom) {
    // The token and the uri are both usable, and the uri's pageId and moduleId are each followed
    // by an ampersand. So the -1 can only come from the prototype id "6", which differs from the
    // "3" of the custom modules elsewhere.
    EXPECT_EQ(-1, SaveModuleContent(u"<input type=\"hidden\" name=\"_tb_token_\" value=\"t\">",
                                    {u"5", u"6", u"/x?pageId=1&moduleId=5&"}, u"<p>x</p>"));
}

}  // namespace
