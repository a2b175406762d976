// The program's Perl-syntax engine: group spans and the global search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/Regex.h"

namespace {

std::vector<std::string> FirstGroups(const CRegex& regex, const std::string& text) {
    std::vector<std::string> groups;
    for (const auto& match : regex.AllMatches(text)) groups.push_back(match.Group(text, 1));
    return groups;
}

// The picture-space listing marks each picture with its id; every one is found, in order.
TEST(CRegex, AllMatchesFindsEveryMatchLeftToRight) {
    const std::string answer =
        "<li class='check  hidden ' data-id='A1'>ornamain1.jpg</li>"
        "<li class='CHECK  HIDDEN ' data-id='b2'>ornamain2.jpg</li>"
        "<li class='check hidden ' data-id='c3'>one blank: not matched</li>"
        "<li class='check  hidden ' data-id='d4'>图片</li>";
    CRegex regex("check  hidden ' data-id='(\\w+)'");
    EXPECT_EQ(FirstGroups(regex, answer), (std::vector<std::string>{"A1", "b2", "d4"}));
    EXPECT_TRUE(FirstGroups(regex, "no pictures").empty());
}

TEST(CRegex, EmptyMatchesDoNotStallTheGlobalSearch) {
    CRegex regex("(x*)");
    EXPECT_EQ(regex.AllMatches("ab").size(), 3u);  // before a, before b, at the end
    EXPECT_EQ(FirstGroups(regex, "xxa"), (std::vector<std::string>{"xx", "", ""}));
}

TEST(CRegex, MatchGivesSpansAndGroupsThatDidNotTakePart) {
    CRegex regex("(a)|(b)");
    CRegexMatch match;
    ASSERT_TRUE(regex.Match("xxb", 0, match));
    EXPECT_EQ(match.Start(), 2u);
    EXPECT_EQ(match.End(), 3u);
    EXPECT_FALSE(match.TookPart(1));
    EXPECT_TRUE(match.TookPart(2));
    EXPECT_EQ(match.Group("xxb", 2), "b");
    EXPECT_FALSE(regex.Match("xxb", 3, match));
    EXPECT_FALSE(regex.Match("xxb", 9, match)) << "a start beyond the text";
}

TEST(CRegex, InvalidPatternNeverMatches) {
    for (const char* pattern : {"(", "[a", "a{2,1}", "[孫-宱]", "\\"}) {
        CRegex regex(pattern);
        EXPECT_FALSE(regex.IsValid()) << pattern;
        CRegexMatch match;
        EXPECT_FALSE(regex.Match("(a", 0, match)) << pattern;
        EXPECT_TRUE(regex.AllMatches("(a").empty()) << pattern;
    }
}

TEST(CRegex, QuotedRunsAndEscapesKeepTheirMeaning) {
    const struct {
        const char* pattern;
        const char* text;
        const char* group;
    } cases[] = {
        {"\\Q(*)\\E(\\d)", "(*)7", "7"},            // quoted syntax is literal
        {"\\Q店铺\\E(\\w+)", "店铺abc", "abc"},       // double-byte text inside a quoted run
        {"\\店(\\d)", "店5", "5"},                    // an escaped double-byte character is itself
        {"(?#店铺)(\\d)", "x9", "9"},                 // a comment is left alone
        {"([\\x{41}-\\x{43}]+)", "zzABCD", "ABC"},   // hex escapes inside a class
        {"([[:digit:]店]+)", "x1店2", "1店2"},        // a POSIX class next to a double-byte member
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRegex(c.pattern).FirstGroup(c.text), c.group) << c.pattern;
    }
}

}  // namespace
