// The publisher's form encoding and its first-group search. Narrow literals here are GBK bytes,
// as in the program.
#include <gtest/gtest.h>

#include <string>

#include "platform/form.h"
#include "publisher/TextHelpers.h"

namespace {

struct CodingCase {
    const char* why;
    std::string plain;
    std::string encoded;
};

TEST(UrlEncode, EncodesEverythingButAsciiLettersAndDigits) {
    const CodingCase cases[] = {
        {"letters and digits stay", "abcXYZ0189", "abcXYZ0189"},
        {"every white-space byte becomes a plus", "a b\tc\nd\ve\ff\rg", "a+b+c+d+e+f+g"},
        {"unreserved URL marks are encoded too", "-_./", "%2D%5F%2E%2F"},
        {"form syntax", "a=1&b=%+", "a%3D1%26b%3D%25%2B"},
        {"both bytes of a double-byte character, upper-case hex", "宝贝", "%B1%A6%B1%B4"},
        {"control and high bytes", std::string("\x01\x7f\xff", 3), "%01%7F%FF"},
        {"a NUL byte in the text", std::string("a\0b", 3), "a%00b"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncode(c.plain), c.encoded) << c.why;
    }
}

TEST(UrlDecode, DecodesPercentGroupsAndPlus) {
    const CodingCase cases[] = {
        {"percent groups in either case", "A=&", "%41%3d%26"},
        {"plus is a space", "a b c", "a+b+c"},
        {"a double-byte character", "宝", "%b1%A6"},
        {"no hex digits after the percent: kept", "%zz", "%zz"},
        {"one hex digit at the end: kept", "x%4", "x%4"},
        {"percent at the end: kept", "100%", "100%"},
        {"other bytes untouched", "a-b_c.d/e", "a-b_c.d/e"},
        {"a token as the design page gives it", "abc+def", "abc%2Bdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlDecode(c.encoded), c.plain) << c.why;
    }
}

TEST(UrlEncode, DecodingRestoresEveryByteButWhiteSpace) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        bool whiteSpace = b == ' ' || (b >= '\t' && b <= '\r');
        if (!whiteSpace) all += char(b);
    }
    EXPECT_EQ(UrlDecode(UrlEncode(all)), all);
    EXPECT_EQ(UrlDecode(UrlEncode("店铺 名称")), "店铺 名称");
    // Line breaks come back as spaces: the form encoding has only the plus for white space.
    EXPECT_EQ(UrlDecode(UrlEncode("a\r\nb")), "a  b");
}

struct SearchCase {
    const char* why;
    std::string text;
    std::string pattern;
    std::string group;
};

TEST(RegexFirstGroup, FindsGroupOneOfTheFirstMatch) {
    const std::string designPage =
        "<form><INPUT type='hidden' name=\"_tb_token_\" value=\"Ab12Cd\"></form>\r\n"
        "<div data-uri=\"/edit?pageId=12&amp;x=1&moduleId=34&p=3&inBody=true\">主页面</div>";
    const SearchCase cases[] = {
        {"token input, tag written in capitals", designPage,
         R"(<input\s+type=['"]hidden['"]\s+name=['"]_tb_token_['"]\s+value=['"](\S+)['"])", "Ab12Cd"},
        {"module edit address", designPage, R"(data-uri="(\S+pageId=\d+\S+moduleId=\d+\S+&inBody=true))",
         "/edit?pageId=12&amp;x=1&moduleId=34&p=3&inBody=true"},
        {"first of several matches", "pageId=1 pageId=22", R"(pageId=(\d+))", "1"},
        {"letters fold, captured text keeps its case", "SHOP_ID=77 Name=XyZ", R"(name=(\w+))", "XyZ"},
        {"greedy repetition takes the longest", "a1b2b", "a(.*)b", "1b2"},
        {"lazy repetition takes the shortest", "a1b2b", "a(.*?)b", "1"},
        {"double-byte text in pattern and text", "<b>店铺名称：</b>小店 其他", R"(名称：</b>(\S+))", "小店"},
        {"a class of double-byte characters", "宱孫宮", "([^孫]+)", "宱"},
        {"no match gives the empty text", "shop", R"(shop_id=(\d+))", ""},
        {"a pattern without group 1", "shop_id=5", R"(shop_id=\d+)", ""},
        {"a group that did not take part", "ab", "a(x)?b", ""},
        {"a pattern that does not compile", "((a", "((a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexFirstGroup(c.text, c.pattern), c.group) << c.why;
    }
}

// Case-insensitivity folds ASCII letters only. A double-byte character whose trail byte lies in
// the ASCII letter range (孫 is 8C 4F, "O"; 宱 is 8C 6F, "o") must not match its neighbour.
TEST(RegexFirstGroup, DoesNotFoldTrailBytesOfDoubleByteCharacters) {
    const SearchCase cases[] = {
        {"trail byte O against o", "x孫y", "x(宱)y", ""},
        {"trail byte o against O", "x宱y", "x(孫)y", ""},
        {"the same character matches, ASCII around it folds", "X孫Y", "x(孫)y", "孫"},
        {"inside a class", "孫", "([宱])", ""},
        {"inside a class, the listed character", "孫", "([a宱孫])", "孫"},
        {"a quantifier repeats the whole character", "孫孫孫x", "(孫+)x", "孫孫孫"},
        {"Latin-1 letters are bytes, not letters", "\xE0", "(\xC0)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexFirstGroup(c.text, c.pattern), c.group) << c.why;
    }
}

// 淺 is 9C 5C: its trail byte is a backslash, which must not escape what follows it.
TEST(RegexFirstGroup, TrailByteBackslashIsNotAnEscape) {
    EXPECT_EQ(RegexFirstGroup("<td>淺d</td>", "<td>(淺)d"), "淺");
    EXPECT_EQ(RegexFirstGroup("[淺]", R"(\[(淺)\])"), "淺");
}

}  // namespace

namespace {

// The restore's encoding: the same, but line ends survive a round trip.
TEST(FormEncodeKeepingLineEnds, OnlyABlankBecomesAPlus) {
    EXPECT_EQ(plat::form::EncodeKeepingLineEnds("a b\tc\r\nd"), "a+b%09c%0D%0Ad");
    EXPECT_EQ(plat::form::EncodeKeepingLineEnds("宝=x"), "%B1%A6%3Dx");
    EXPECT_EQ(UrlDecode(plat::form::EncodeKeepingLineEnds("a\r\nb c")), "a\r\nb c");
}

}  // namespace
