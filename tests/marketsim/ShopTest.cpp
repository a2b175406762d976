// The shop's state helpers that the marketplace pages build on.
#include <gtest/gtest.h>

#include <regex>

#include "marketsim/PageText.h"
#include "marketsim/Shop.h"

using marketsim::HttpRequest;
using marketsim::Shop;
using marketsim::ShopModule;
using marketsim::ShopSection;

namespace {

TEST(ShopTest, NewModulesGetIdsAndEditAddressesThatClientsCanRead) {
    Shop shop;
    ShopModule custom;
    custom.prototypeId = "3";
    custom.id = "0";  // as a layout save names a module it adds
    const std::string bodyId = shop.AddModule(custom).id;
    ShopModule sign;
    sign.prototypeId = "2";
    sign.section = ShopSection::Head;
    const std::string headId = shop.InsertModule(0, sign).id;

    EXPECT_NE(bodyId, "0");
    EXPECT_NE(bodyId, headId);
    ASSERT_EQ(shop.modules.size(), 2u);
    EXPECT_EQ(shop.modules[0].id, headId);  // inserted before

    // The forms the design page's readers look for: numbers after pageId= and moduleId=, each
    // followed by "&", and the section marker at the end.
    const std::regex bodyUri(R"(\S+pageId=(\d+)&\S*moduleId=(\d+)&\S+&inBody=true)");
    const std::regex headUri(R"(\S+pageId=(\d+)&\S*moduleId=(\d+)&\S+&inHead=true)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(shop.FindModule(bodyId)->dataUri, match, bodyUri)) << shop.FindModule(bodyId)->dataUri;
    EXPECT_EQ(match[1], shop.pageId);
    EXPECT_EQ(match[2], bodyId);
    ASSERT_TRUE(std::regex_match(shop.FindModule(headId)->dataUri, match, headUri));
    EXPECT_EQ(match[2], headId);

    EXPECT_EQ(shop.ModulesIn(ShopSection::Body, "main").size(), 1u);
    EXPECT_TRUE(shop.ModulesIn(ShopSection::Body, "sub").empty());
    EXPECT_TRUE(shop.RemoveModule(bodyId));
    EXPECT_FALSE(shop.RemoveModule(bodyId));
    EXPECT_EQ(shop.FindModule(bodyId), nullptr);
}

TEST(ShopTest, PicturesAreFoundByNameAndGetDistinctAddresses) {
    Shop shop;
    const std::string first = shop.AddPicture("ornamainlogo.gif", "GIF89a").id;
    const std::string second = shop.AddPicture("ornaleft1.jpg", "JFIF").id;
    shop.AddPicture("ornamainbanner.png", "PNG");

    EXPECT_EQ(shop.FindPicture(first)->url, shop.pictureUrlPrefix + first + ".gif");
    EXPECT_NE(shop.FindPicture(first)->url, shop.FindPicture(second)->url);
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
    EXPECT_FALSE(shop.AssignCategory("503", hats));
    EXPECT_FALSE(shop.AssignCategory("502", "999"));
    EXPECT_EQ(shop.FindProduct("501")->categoryIds, (std::vector<std::string>{boots, hats}));

    EXPECT_TRUE(shop.RemoveCategory(shoes));
    EXPECT_EQ(shop.FindCategory(boots), nullptr);
    ASSERT_EQ(shop.categories.size(), 1u);
    EXPECT_EQ(shop.FindProduct("501")->categoryIds, (std::vector<std::string>{hats}));

    shop.ClearCategories();
    EXPECT_TRUE(shop.categories.empty());
    EXPECT_TRUE(shop.FindProduct("502")->categoryIds.empty());
}

TEST(ShopTest, ASessionNeedsTheLoginAndTheCookie) {
    Shop shop;
    HttpRequest withCookie;
    withCookie.headers = {{"Cookie", "x=1; " + shop.sessionCookieName + "=" + shop.sessionCookieValue}};
    HttpRequest otherValue;
    otherValue.headers = {{"Cookie", shop.sessionCookieName + "=stale"}};

    EXPECT_FALSE(shop.HasSession(withCookie));  // not logged in yet
    shop.loggedIn = true;
    EXPECT_TRUE(shop.HasSession(withCookie));
    EXPECT_FALSE(shop.HasSession(otherValue));
    EXPECT_FALSE(shop.HasSession(HttpRequest()));

    EXPECT_TRUE(shop.TokenMatches(shop.formToken));
    EXPECT_FALSE(shop.TokenMatches(""));
    shop.formToken.clear();
    EXPECT_FALSE(shop.TokenMatches(""));  // an empty token never matches
}

TEST(PageTextTest, WritesPagesInGbk) {
    // "旺铺版本：标准版" in GBK.
    EXPECT_EQ(marketsim::Gbk("\xe6\x97\xba\xe9\x93\xba\xe7\x89\x88\xe6\x9c\xac\xef\xbc\x9a\xe6\xa0\x87\xe5\x87\x86\xe7\x89\x88"),
              "\xcd\xfa\xc6\xcc\xb0\xe6\xb1\xbe\xa3\xba\xb1\xea\xd7\xbc\xb0\xe6");
    EXPECT_EQ(marketsim::Gbk("plain <b>ascii</b>"), "plain <b>ascii</b>");
    EXPECT_EQ(marketsim::Utf8FromGbk("\xd6\xd0\xce\xc4"), "\xe4\xb8\xad\xe6\x96\x87");
}

}  // namespace
