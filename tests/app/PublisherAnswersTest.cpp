// What the publisher reads from the marketplace's answers (upload addresses, picture listings,
// the upgrade offer) and the bodies it sends back. Narrow literals here are GBK bytes, as in the
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publisher/CustomModules.h"
#include "publisher/PictureSpace.h"
#include "publisher/ThemeAndPublish.h"

namespace {

// Each case starts address at "(kept)", so an untouched output can be told from one set to empty.
// A found tag always overwrites it, even with "", and a miss leaves it alone.
TEST(AddressInUploadAnswer, TakesTheTextAfterUrlUpToTheNextTag) {
    const struct {
        const char* why;
        std::string answer;
        bool found;
        std::string address;
    } cases[] = {
        {"address in its element", "<r><URL>http://i/1.jpg</URL></r>", true, "http://i/1.jpg"},
        {"at the first byte", "<URL>http://i/2.jpg</URL>", true, "http://i/2.jpg"},
        {"no later tag: empty, still found", "<URL>http://i/3.jpg", true, ""},
        {"empty element", "<URL></URL>", true, ""},
        {"a refusal", "<msg>图片空间已满</msg>", false, "(kept)"},
        {"the tag is case-sensitive", "<url>http://i/4.jpg</url>", false, "(kept)"},
        {"no answer", "", false, "(kept)"},
    };
    for (const auto& c : cases) {
        std::string address = "(kept)";
        EXPECT_EQ(AddressInUploadAnswer(c.answer, address), c.found) << c.why;
        EXPECT_EQ(address, c.address) << c.why;
    }
}

// Only the first and third lines count. The second has one blank before "hidden", and the fourth's
// id holds a hyphen, so its id is not one run of word characters before the quote. That leaves
// "101" then "a_9".
TEST(PictureIdsInListing, FindsEveryEntryLeftToRight) {
    const std::string listing =
        "<li class='pic check  hidden ' data-id='101' data-name='a'></li>\n"
        "<li class='pic check hidden ' data-id='102'></li>\n"          // one blank: not an entry
        "<li class='pic CHECK  HIDDEN ' data-id='a_9'></li>\n"         // case-insensitive
        "<li class='pic check  hidden ' data-id='1-2'></li>\n";        // not a word
    EXPECT_EQ(PictureIdsInListing(listing), (std::vector<std::string>{"101", "a_9"}));
    EXPECT_TRUE(PictureIdsInListing("").empty());
    // The delete body repeats del_ids once per id, in the order given, and always ends with _j=0.
    EXPECT_EQ(PictureDeleteBody({"a", "b"}), "del_ids=a&del_ids=b&_j=0");
}

// Every case passes "d.test" as the design host. A relative address is joined to it with a slash
// added when missing, a full http address is kept, and "" means there is no address to follow.
TEST(UpgradeAddressInAnswer, FollowsTheOfferOnlyWhenItNamesAnAddress) {
    const struct {
        const char* why;
        std::string answer;
        std::string address;
    } cases[] = {
        {"address on the design host", "<p>升级到旺铺</p><script>var updateUrl = '/up.htm?a=1';</script>",
         "http://d.test/up.htm?a=1"},
        {"a full address is taken as it is", "升级到旺铺 updateUrl:'http://other/up.htm'", "http://other/up.htm"},
        {"a relative address gets its slash", "升级到旺铺 updateUrl='up.htm'", "http://d.test/up.htm"},
        {"offer at the first byte counts", "升级到旺铺updateUrl='/u'", "http://d.test/u"},
        {"updateUrl before the offer counts too", "updateUrl='/u' 升级到旺铺", "http://d.test/u"},
        {"offer without updateUrl", "<p>升级到旺铺</p>", ""},
        {"updateUrl without a quoted address", "升级到旺铺 updateUrl = null", ""},
        {"an empty address is the design host's root", "升级到旺铺 updateUrl = ''", "http://d.test/"},
        {"no offer", "<p>保存成功</p> updateUrl='/u'", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UpgradeAddressInAnswer(c.answer, "d.test"), c.address) << c.why;
}

// The token's slash becomes %2F, each byte of the double-byte character is escaped on its own, and
// the blank becomes +. The title stays empty, and prototypeId is fixed at 3.
TEST(ModuleSaveBody, EncodesTokenAndCodeByteByByte) {
    EXPECT_EQ(ModuleSaveBody("a/b", "7", "8", "<p>中 1</p>\r\n"),
              "_tb_token_=a%2Fb&action=shop/module_action&event_submit_do_save_parameters=true&pageId=7&moduleId=8"
              "&prototypeId=3&title=&summary=%3Cp%3E%D6%D0+1%3C%2Fp%3E++");
}

// The same token "a+b" goes raw into the theme address but comes out as a%2Bb in the publish body.
// The publish body's action slash is escaped too.
TEST(ThemeAndPublish, TokenGoesUnencodedIntoTheThemeAddressAndEncodedIntoThePublishBody) {
    EXPECT_EQ(ThemeRequestAddress("d.test", "", "a+b"),
              "http://d.test/shop/sup/super_theme_common.do?id=&_tb_token_=a+b&method=setTheme&_input_charset=utf-8");
    EXPECT_EQ(PublishBody("a+b"), "_tb_token_=a%2Bb&action=shop%2Fpage_action");
}

}  // namespace
