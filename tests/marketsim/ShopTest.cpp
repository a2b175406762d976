// The shop's state helpers that the marketplace pages build on.
#include <gtest/gtest.h>

#include "marketsim/PageText.h"
#include "marketsim/Shop.h"

using marketsim::HttpRequest;
using marketsim::Shop;
using marketsim::ShopModule;
using marketsim::ShopSection;

namespace {

// The number that follows `key`, read as the design page's readers do: up to the next "&", and
// only when one follows.
std::string NumberAfter(const std::string& uri, const std::string& key) {
    // Failures return a bracketed marker rather than a number, so the EXPECT_EQ shows which rule
    // broke. For "a?pageId=7&x" with "pageId=", start is 2, the '&' is at 10, and substr(9, 1)
    // gives "7".
    const std::size_t start = uri.find(key);
    if (start == std::string::npos) return "<no " + key + ">";
    const std::size_t end = uri.find('&', start + key.size());
    // A number at the very end is refused, because the readers need the "&" after it.
    if (end == std::string::npos) return "<no & after " + key + ">";
    const std::string number = uri.substr(start + key.size(), end - start - key.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "<not a number>";
    return number;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The text must be strictly longer than `end`, so text equal to `end` gives false.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ShopTest, NewModulesGetIdsAndEditAddressesThatClientsCanRead) {
    Shop shop;
    ShopModule custom;
    custom.prototypeId = "3";
    custom.id = "0";  // as a layout save names a module it adds
    // AddModule returns the stored module, whose id has replaced the "0" passed in.
    const std::string bodyId = shop.AddModule(custom).id;
    ShopModule sign;
    sign.prototypeId = "2";
    sign.section = ShopSection::Head;
    // Index 0 puts the sign before the body module.
    const std::string headId = shop.InsertModule(0, sign).id;

    EXPECT_NE(bodyId, "0");
    EXPECT_NE(bodyId, headId);
    ASSERT_EQ(shop.modules.size(), 2u);
    EXPECT_EQ(shop.modules[0].id, headId);  // inserted before

    // What the design page's readers take from an edit address: the numbers after pageId= and
    // moduleId=, each followed by "&", and the section marker at the end, with something between
    // the moduleId number and the marker.
    const std::string bodyUri = shop.FindModule(bodyId)->dataUri;
    const std::string headUri = shop.FindModule(headId)->dataUri;
    EXPECT_EQ(NumberAfter(bodyUri, "pageId="), shop.pageId);
    EXPECT_EQ(NumberAfter(bodyUri, "moduleId="), bodyId);
    EXPECT_TRUE(EndsWith(bodyUri, "&inBody=true")) << bodyUri;
    const std::string moduleIdPart = "moduleId=" + bodyId + "&";
    // The moduleId part must end before the marker starts. For "moduleId=5&x&inBody=true" the part
    // ends at 11 and the marker is found at 12.
    EXPECT_LT(bodyUri.find(moduleIdPart) + moduleIdPart.size(), bodyUri.rfind("&inBody=true")) << bodyUri;
    // No space, tab, line end or double quote, so the address can sit inside a quoted attribute.
    EXPECT_EQ(bodyUri.find_first_of(" \t\r\n\""), std::string::npos);
    EXPECT_EQ(NumberAfter(headUri, "moduleId="), headId);
    EXPECT_TRUE(EndsWith(headUri, "&inHead=true")) << headUri;

    // custom was given no section yet is found in Body's "main" column, so those are a new
    // module's defaults.
    EXPECT_EQ(shop.ModulesIn(ShopSection::Body, "main").size(), 1u);
    EXPECT_TRUE(shop.ModulesIn(ShopSection::Body, "sub").empty());
    EXPECT_TRUE(shop.RemoveModule(bodyId));
    // A second removal finds nothing and returns false.
    EXPECT_FALSE(shop.RemoveModule(bodyId));
    EXPECT_EQ(shop.FindModule(bodyId), nullptr);
}

TEST(ShopTest, PicturesAreFoundByNameAndGetDistinctAddresses) {
    Shop shop;
    const std::string first = shop.AddPicture("ornamainlogo.gif", "GIF89a").id;
    const std::string second = shop.AddPicture("ornaleft1.jpg", "JFIF").id;
    shop.AddPicture("ornamainbanner.png", "PNG");

    // The address is the prefix, the id and the extension taken from the name.
    EXPECT_EQ(shop.FindPicture(first)->url, shop.pictureUrlPrefix + first + ".gif");
    EXPECT_NE(shop.FindPicture(first)->url, shop.FindPicture(second)->url);
    // Names are matched by substring: "ornamain" finds the logo and the banner but not left1, and
    // "" finds all three.
    EXPECT_EQ(shop.PicturesMatching("ornamain").size(), 2u);
    EXPECT_EQ(shop.PicturesMatching("").size(), 3u);
    EXPECT_TRUE(shop.RemovePicture(first));
    ASSERT_EQ(shop.PicturesMatching("ornamain").size(), 1u);
    EXPECT_EQ(shop.PicturesMatching("ornamain")[0]->bytes, "PNG");
}

TEST(ShopTest, RemovingACategoryTakesItsChildrenOffEveryProduct) {
    Shop shop;
    const std::string shoes = shop.AddCategory("shoes", "", "http://img/1.jpg").id;
    const std::string boots = shop.AddCategory("shoes-boots", shoes, "http://img/2.jpg").id;
    const std::string hats = shop.AddCategory("hats", "", "http://img/3.jpg").id;
    shop.AddProduct("501", "leather boots");
    shop.AddProduct("502", "wool hat");
    EXPECT_TRUE(shop.AssignCategory("501", boots));
    EXPECT_TRUE(shop.AssignCategory("501", boots));  // once only
    EXPECT_TRUE(shop.AssignCategory("501", hats));
    EXPECT_TRUE(shop.AssignCategory("502", hats));
    // An unknown product or an unknown category makes the assignment fail.
    EXPECT_FALSE(shop.AssignCategory("503", hats));
    EXPECT_FALSE(shop.AssignCategory("502", "999"));
    EXPECT_EQ(shop.FindProduct("501")->categoryIds, (std::vector<std::string>{boots, hats}));

    // Removing shoes also removes its child boots and takes boots off product 501.
    EXPECT_TRUE(shop.RemoveCategory(shoes));
    EXPECT_EQ(shop.FindCategory(boots), nullptr);
    ASSERT_EQ(shop.categories.size(), 1u);
    EXPECT_EQ(shop.FindProduct("501")->categoryIds, (std::vector<std::string>{hats}));

    // Clearing also empties every product's category list.
    shop.ClearCategories();
    EXPECT_TRUE(shop.categories.empty());
    EXPECT_TRUE(shop.FindProduct("502")->categoryIds.empty());
}

TEST(ShopTest, ASessionNeedsTheLoginAndTheCookie) {
    Shop shop;
    HttpRequest withCookie;
    // The session cookie is found among other cookies.
    withCookie.headers = {{"Cookie", "x=1; " + shop.SessionCookie()}};
    HttpRequest otherValue;
    // The right cookie name with the wrong value.
    otherValue.headers = {{"Cookie", shop.sessionCookieName + "=stale"}};

    EXPECT_FALSE(shop.HasSession(withCookie));  // not logged in yet
    shop.loggedIn = true;
    EXPECT_TRUE(shop.HasSession(withCookie));
    EXPECT_FALSE(shop.HasSession(otherValue));
    EXPECT_FALSE(shop.HasSession(HttpRequest()));

    EXPECT_TRUE(shop.TokenMatches(shop.formToken));
    EXPECT_FALSE(shop.TokenMatches(""));
    shop.formToken.clear();
    // Even after the shop's own token is cleared, an empty token does not match it.
    EXPECT_FALSE(shop.TokenMatches(""));  // an empty token never matches
}

TEST(PageTextTest, ConvertsBetweenUtf8AndGbk) {
    struct Case {
        const char* why;
        std::string utf8;
        std::string gbk;               // Gbk(utf8)
        std::string gbkReferenced;     // GbkWithCharacterReferences(utf8)
    } cases[] = {
        {"ascii passes unchanged", "plain <b>ascii</b>", "plain <b>ascii</b>", "plain <b>ascii</b>"},
        // "旺铺版本：标准版"
        {"Chinese text", "\xe6\x97\xba\xe9\x93\xba\xe7\x89\x88\xe6\x9c\xac\xef\xbc\x9a\xe6\xa0\x87\xe5\x87\x86\xe7\x89\x88",
         "\xcd\xfa\xc6\xcc\xb0\xe6\xb1\xbe\xa3\xba\xb1\xea\xd7\xbc\xb0\xe6",
         "\xcd\xfa\xc6\xcc\xb0\xe6\xb1\xbe\xa3\xba\xb1\xea\xd7\xbc\xb0\xe6"},
        {"a character GBK lacks, between others", "\xe9\x9d\xb4\xe2\x98\x83x", "\xd1\xa5?x", "\xd1\xa5&#9731;x"},
        {"a character outside the basic plane", "\xf0\x9f\x91\xa2", "?", "&#128098;"},
        {"a stray byte", "a\xff" "b", "a?b", "a?b"},
        {"a sequence cut off at the end", "a\xe4\xb8", "a??", "a??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(marketsim::Gbk(c.utf8), c.gbk);
        EXPECT_EQ(marketsim::GbkWithCharacterReferences(c.utf8), c.gbkReferenced);
    }

    struct Back {
        const char* why;
        std::string gbk;
        std::string utf8;
    } back[] = {
        {"Chinese text", "\xd6\xd0\xce\xc4", "\xe4\xb8\xad\xe6\x96\x87"},
        {"a byte that starts no character", "\xd6\xd0\xff\x41", "\xe4\xb8\xad?A"},
        {"a lead byte at the end", "x\x81", "x?"},
    };
    for (const auto& c : back) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(marketsim::Utf8FromGbk(c.gbk), c.utf8);
    }
}

}  // namespace
