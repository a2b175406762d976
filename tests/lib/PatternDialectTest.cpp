// The library's pattern dialect and the scraping operations built on it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PatternDialect.h"

namespace {

using Texts = std::vector<std::u16string>;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The loop stops at the first empty segment, so an empty segment cannot be told apart from the
// end. This is why a text that begins with the delimiter, or holds two delimiters in a row, yields
// fewer segments.
Texts AllSegments(const std::u16string& text, const std::u16string& delimiter) {
    Texts segments;
    size_t position = 0;
    for (std::u16string s = SplitNext(text, position, delimiter); !s.empty(); s = SplitNext(text, position, delimiter)) {
        segments.push_back(s);
    }
    return segments;
}

// Worked case: "x<try<trz" with the delimiter "<tr" gives x, y and z. A text without the delimiter
// gives nothing at all rather than the whole text.
TEST(SplitNext, CallersLoopUntilAnEmptySegment) {
    const struct {
        const char* why;
        std::u16string text;
        Texts segments;
    } cases[] = {
        {"segments between delimiters, the rest last", u"x<try<trz", {u"x", u"y", u"z"}},
        {"a text without the delimiter gives nothing", u"no rows here", {}},
        {"a body that begins with the delimiter gives nothing", u"<tra<trb", {}},
        {"two adjacent delimiters end the loop", u"a<tr<trb", {u"a"}},
        {"a delimiter at the very end", u"a<tr", {u"a"}},
        {"empty text", u"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllSegments(c.text, u"<tr"), c.segments) << c.why;
    }
}

// Each call moves the position past the delimiter it stopped at: "x<tr" is four units, so 4, then
// 8. The last segment leaves the position at the end. Calls after that return "" and leave the
// position where it is.
TEST(SplitNext, MovesThePositionPastTheDelimiter) {
    const std::u16string text = u"x<try<trz";
    size_t position = 0;
    EXPECT_EQ(SplitNext(text, position, u"<tr"), u"x");
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(SplitNext(text, position, u"<tr"), u"y");
    EXPECT_EQ(position, 8u);
    EXPECT_EQ(SplitNext(text, position, u"<tr"), u"z");
    EXPECT_EQ(position, text.size());
    EXPECT_EQ(SplitNext(text, position, u"<tr"), u"");
    EXPECT_EQ(position, text.size());
}

// A run is text that ends at a '<', with spaces, tabs, CR and LF trimmed from both ends. Text
// before the first tag counts, text after the last tag does not, and all-blank runs are passed
// over.
TEST(FirstTextRun, TakesTheFirstNonBlankTextBetweenTags) {
    const struct {
        const char* why;
        std::u16string fragment;
        std::optional<std::u16string> run;
    } cases[] = {
        {"a single character between two tags is a title too", u"<td>x</td>", u"x"},
        {"blanks around the word are removed", u"<td>  word\t </td>", u"word"},
        {"blank runs are passed over", u"<td> \r\n</td><td><a href='#'>Title Text</a></td>", u"Title Text"},
        {"text before the first tag", u"lead<b>x</b>", u"lead"},
        {"double-byte title", u"<td class='t'><a>宝贝 标题</a></td>", u"宝贝 标题"},
        {"only blanks", u"<td>\r\n\t </td>", std::nullopt},
        {"text after the last tag is not a run", u"<td>tail", std::nullopt},
        {"no tags", u"plain", std::nullopt},
        {"empty", u"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstTextRun(c.fragment), c.run) << c.why;
    }
}

// An empty groups list stands for "no match", so every pattern in these tables needs at least one
// brace group.
struct GroupsCase {
    const char* why;
    std::u16string pattern;
    std::u16string text;
    Texts groups;  // empty: no match
};

void ExpectFirstMatchGroups(const GroupsCase& c) {
    Texts groups;
    // With false, only the first match's groups are collected. The return value must be true
    // exactly when groups are expected.
    EXPECT_EQ(CollectGroups(c.text, c.pattern, groups, false), !c.groups.empty()) << c.why;
    EXPECT_EQ(groups, c.groups) << c.why;
}

// Braces capture and are numbered from 0 in the order of their opening braces; parentheses group
// without capturing. '|' tries the left side first, a trailing '?' makes a repeat lazy, '.' also
// takes line breaks, and '!' negates the next element. '^' and '$' anchor only when first or last.
// Back-references such as \0 compare without case.
TEST(PatternDialect, Elements) {
    // Worked case: "{a{b}}{c}" on "abc" gives group 0 "ab", group 1 "b" and group 2 "c". A group
    // that did not take part is left out, while an empty group that did take part is kept.
    const GroupsCase cases[] = {
        {"braces capture, parentheses do not", u"(a){b}(c){d}", u"abcd", {u"b", u"d"}},
        {"groups are numbered by their opening brace", u"{a{b}}{c}", u"abc", {u"ab", u"b", u"c"}},
        {"the left alternative is tried first", u"{a|ab}", u"ab", {u"a"}},
        {"greedy repetition", u"<b>{.*}</b>", u"<b>1</b><b>2</b>", {u"1</b><b>2"}},
        {"lazy repetition", u"<b>{.*?}</b>", u"<b>1</b><b>2</b>", {u"1"}},
        {"lazy optional", u"x{a??}a*", u"xaa", {u""}},
        {"a dot takes line breaks", u"a{.}b", u"a\nb", {u"\n"}},
        {"negated class with a range", u"{[^0-9]+}", u"12abc3", {u"abc"}},
        {"leftmost match", u"{\\d+}", u"ab 12 34", {u"12"}},
        {"back-reference to group 0", u"{\\a}\\0", u"xyzz", {u"z"}},
        {"back-reference to group 1", u"{a}{b}\\1", u"abab abb", {u"a", u"b"}},
        {"back-references compare without case", u"{\\c+}-\\0", u"Ab-aB", {u"Ab"}},
        {"^ first: only at the start of the text", u"^{a}", u"ba", {}},
        {"^ first: at the start", u"^{a}", u"ab", {u"a"}},
        {"^ first anchors every alternative", u"^{a}|{b}", u"cb", {}},
        {"^ elsewhere is itself", u"{a^b}", u"xa^b", {u"a^b"}},
        {"$ last: the end of the text", u"{\\d+}$", u"12 34", {u"34"}},
        {"$ last: nothing at the end", u"{\\d+}$", u"12 34x", {}},
        {"$ elsewhere is itself", u"{$\\d}", u"x$5", {u"$5"}},
        {"backslash before a sign is the sign", u"{a\\.b}", u"axb a.b", {u"a.b"}},
        {"backslash before a quote is the quote", u"\\\"{\\w}\\\"", u"say \"Hi\"", {u"Hi"}},
        {"backslash before a letter without abbreviation", u"{\\x\\y}", u"axy", {u"xy"}},
        {"negation of the next element", u"{!a+}", u"bcad", {u"bc"}},
        {"negation of a group", u"<{!(/b)+}>", u"</b><i>", {u"i"}},
        {"a group that did not take part is skipped", u"{a}|{b}", u"b", {u"b"}},
        {"an empty group that took part is kept", u"x{y*}z", u"xz", {u""}},
        {"double-byte literals", u"宝贝{.+?}名称", u"<th>宝贝的名称</th>", {u"的"}},
    };
    for (const auto& c : cases) ExpectFirstMatchGroups(c);
}

// \w and \z take a whole run of letters or digits on their own, so "{\\w}" without a repeat takes
// "abC". \n takes CR, LF or the pair CR LF. \q takes a whole quoted string with either kind of
// quote. \b is space or tab only.
TEST(PatternDialect, Abbreviations) {
    const GroupsCase cases[] = {
        {"\\a letter or digit", u"{\\a+}", u"..aZ9_", {u"aZ9"}},
        {"\\b space or tab", u"x{\\b+}", u"x \t\ny", {u" \t"}},
        {"\\b is not a line break", u"x\\by", u"x\ny", {}},
        {"\\c letter", u"{\\c+}", u"12abC3", {u"abC"}},
        {"\\d digit", u"{\\d\\d}", u"a1b23", {u"23"}},
        {"\\h hexadecimal digit", u"{\\h+}", u"xx0fAg", {u"0fA"}},
        {"\\n carriage return", u"a{\\n}b", u"a\rb", {u"\r"}},
        {"\\n line feed", u"a{\\n}b", u"a\nb", {u"\n"}},
        {"\\n both", u"a{\\n}b", u"a\r\nb", {u"\r\n"}},
        {"\\q double-quoted", u"={\\q}", u"x=\"a 'b'\"", {u"\"a 'b'\""}},
        {"\\q single-quoted", u"={\\q}", u"x='a'", {u"'a'"}},
        {"\\w letters", u"{\\w}", u"12abC3", {u"abC"}},
        {"\\z digits", u"{\\z}", u"ab123c", {u"123"}},
        {"a repeat covers the whole abbreviation", u"{\\n+}x", u"\r\n\r\nx", {u"\r\n\r\n"}},
    };
    for (const auto& c : cases) ExpectFirstMatchGroups(c);
}

// Inside a class, \t is a tab, \n is CR or LF, and \b is a space or tab; any other escaped
// character stands for itself. Ranges match both letter cases, and a ']' placed first is a member.
TEST(PatternDialect, ClassEscapes) {
    const GroupsCase cases[] = {
        {"\\t in a class is a tab", u"{[\\t]+}", u"a\t\tb", {u"\t\t"}},
        {"\\n in a class is a line break, not the letter n", u"{[^\\n]+}", u"main\r\nx", {u"main"}},
        {"\\n in a class takes both CR and LF", u"{[\\n]+}", u"a\r\n\nb", {u"\r\n\n"}},
        {"\\b in a class is space or tab, not the letter b", u"{[^\\b]+}", u"ab12 c", {u"ab12"}},
        {"other escapes in a class are the character", u"{[\\d\\]]+}", u"12d]d3", {u"d]d"}},
        {"a quote escaped in a class", u"{[^\\\"]+}", u"ab\"c", {u"ab"}},
        {"a range written in capitals matches both cases", u"{[A-Z]+}", u"1abcDEF1", {u"abcDEF"}},
        {"a ']' first in a class is a member", u"{[]a]+}", u"x]a]y", {u"]a]"}},
    };
    for (const auto& c : cases) ExpectFirstMatchGroups(c);
}

TEST(CollectGroups, PatternThatDoesNotCompileYieldsNoMatch) {
    // The patterns cover unbalanced braces, parentheses and brackets; a repeat with nothing before
    // it or after another repeat; a trailing backslash; a reference to group 5 when only group 0
    // exists; a reversed range; a lone '!'; and a range ending in an escape.
    for (const std::u16string pattern :
         {u"{abc", u"abc}", u"(abc", u"abc)", u"{a)", u"[abc", u"*a", u"a**", u"a*+", u"a|*", u"\\",
          u"{a}\\5", u"[z-a]", u"!", u"[a-\\n]"}) {
        Texts groups{u"kept"};
        // The text contains the signs of these patterns, so a pattern read literally would match.
        // The false result, together with the untouched "kept" entry, shows that the pattern was
        // refused and the output left alone.
        EXPECT_FALSE(CollectGroups(u"abc)*a}", pattern, groups, true)) << std::string(pattern.begin(), pattern.end());
        EXPECT_EQ(groups, Texts{u"kept"});
    }
}

// With true, the groups of every match are appended in order, two per option.
TEST(CollectGroups, EveryMatchOrTheFirst) {
    const std::u16string options =
        u"<select><option value=\"0\">未分类宝贝</option>"
        u"<option  value=\"101\" selected>Shoes-Boots</option>\r\n<option\tvalue=\"102\">外套</option></select>";
    const std::u16string pattern = uR"(<option\b+value="{\d+}".*?>{.+?}</option>)";
    Texts all;
    // The text is cut to start at the first option's title, so that option's value is skipped and
    // matching begins at option 101. \b+ covers both the two spaces and the tab before "value".
    EXPECT_TRUE(CollectGroups(options.substr(options.find(u"未分类宝贝")), pattern, all, true));
    EXPECT_EQ(all, (Texts{u"101", u"Shoes-Boots", u"102", u"外套"}));

    Texts first;
    EXPECT_TRUE(CollectGroups(options, pattern, first, false));
    EXPECT_EQ(first, (Texts{u"0", u"未分类宝贝"}));

    Texts none;
    EXPECT_FALSE(CollectGroups(u"<select></select>", pattern, none, true));
    EXPECT_TRUE(none.empty());
}

// {x*} matches "x" at 0, then empty text at 1, at 2 and at the end (3). The search moves one unit
// on after an empty match, which gives four groups.
TEST(CollectGroups, EmptyMatchesDoNotStallTheSearch) {
    Texts groups;
    EXPECT_TRUE(CollectGroups(u"xab", u"{x*}", groups, true));
    EXPECT_EQ(groups, (Texts{u"x", u"", u"", u""}));  // at 1, 2 and the end
}

TEST(CollectGroups, ProductTableOfAPageInCapitals) {
    const std::u16string page =
        u"<TABLE class=\"nav\"><tr><td>top</td></tr></TABLE>\r\n"
        u"<TABLE>\r\n<THEAD><TR><TH>宝贝名称</TH></TR></THEAD>\r\n"
        u"<TBODY  ID=\"Rows\"><TR><TD><INPUT NAME=\"ProductId\" VALUE=\"A1\"></TD></TR></TBODY>\r\n</TABLE>"
        u"<p>foot</p><table class=\"x\"><tr><td>x</td></tr></TABLE>end";
    Texts groups;
    // Letters match without case, so "table" finds "<TABLE". Only blanks may stand before the '>',
    // so the nav table fails and the match starts at the second table. The greedy {.*} then runs
    // to the page's last "</TABLE>", and the capture keeps the page's own letter case.
    ASSERT_TRUE(CollectGroups(page, uR"(<table\b*?>.*宝贝名称.*?<tbody\b+{.*}</table>)", groups, false));
    ASSERT_EQ(groups.size(), 1u);
    // From after the blanks that follow "<tbody" to before the page's last "</table>", as written.
    EXPECT_EQ(groups[0],
              u"ID=\"Rows\"><TR><TD><INPUT NAME=\"ProductId\" VALUE=\"A1\"></TD></TR></TBODY>\r\n</TABLE>"
              u"<p>foot</p><table class=\"x\"><tr><td>x</td></tr>");
}

TEST(CollectGroups, ProductTableIsNotFoundWithoutItsHeader) {
    // The first table lacks the header text the pattern requires, so nothing matches.
    Texts groups;
    EXPECT_FALSE(CollectGroups(u"<table><thead><th>标题</th></thead><tbody class=x><tr></tr></tbody></table>",
                               uR"(<table\b*?>.*宝贝名称.*?<tbody\b+{.*}</table>)", groups, false));
    // "<table class=x>": only blanks may stand between "<table" and ">".
    EXPECT_FALSE(CollectGroups(u"<table class=x><th>宝贝名称</th><tbody class=x></tbody></table>",
                               uR"(<table\b*?>.*宝贝名称.*?<tbody\b+{.*}</table>)", groups, false));
}

// The page is read with ".*" across all of it; a long page must not exhaust the engine.
TEST(CollectGroups, ProductTableOfALongPage) {
    // 20,000 rows make a page of well over a million units, which {.*} must cross in one piece.
    std::u16string rows;
    for (int i = 0; i < 20000; ++i) {
        rows += u"<tr class=\"row\"><td><input type=\"checkbox\" name=\"productid\" value=\"" +
                std::u16string(u"1234567") + u"\"></td><td></td><td><a>宝贝标题</a></td></tr>\r\n";
    }
    const std::u16string page = u"<html><table>" + std::u16string(u"<th>宝贝名称</th>") + u"<tbody class=\"list\">" +
                                rows + u"</tbody></table></html>";
    Texts groups;
    ASSERT_TRUE(CollectGroups(page, uR"(<table\b*?>.*宝贝名称.*?<tbody\b+{.*}</table>)", groups, false));
    ASSERT_EQ(groups.size(), 1u);
    // The greedy group stops before the last "</table>", so "</tbody>" stays inside the captured
    // text.
    EXPECT_EQ(groups[0], u"class=\"list\">" + rows + u"</tbody>");
}

// Design page patterns of the library: modules, token and shop id.
TEST(CollectGroups, DesignPagePatterns) {
    // The page mixes double quotes, single quotes and a tab between attributes, all of which the
    // patterns below must handle.
    const std::u16string page =
        u"<script>var c = 'shop_id=5566';</script>\r\n"
        u"<input type='hidden' name='_tb_token_' value='TkN12'>\r\n"
        u"<div class=\"J_TModule\" data-id=\"201\" data-prototypeid=\"3\" data-uri=\"/edit?pageId=12&moduleId=201&p=3\">"
        u"<div data-id='202'\tdata-prototypeid='6' data-uri='/x?pageId=12&moduleId=202'>";
    Texts modules;
    // The quotes around the numbers are optional, and \b+ crosses both a space and a tab. Two
    // modules times three groups give six texts in page order.
    EXPECT_TRUE(CollectGroups(
        page, uR"(data-id=['"]?{\d+}['"]?\b+data-prototypeid=['"]?{\d+}['"]?\b+data-uri=['"]{.+?}['"])", modules,
        true));
    EXPECT_EQ(modules, (Texts{u"201", u"3", u"/edit?pageId=12&moduleId=201&p=3", u"202", u"6",
                              u"/x?pageId=12&moduleId=202"}));

    Texts token;
    EXPECT_TRUE(CollectGroups(
        page, uR"(<input\b+type=['"]hidden['"]\b+name=['"]_tb_token_['"]\b+value=['"]{.+?}['"])", token, false));
    EXPECT_EQ(token, Texts{u"TkN12"});

    Texts shop;
    // The shop id is found inside script text, since the pattern ignores markup.
    EXPECT_TRUE(CollectGroups(page, u"shop_id={\\d+}", shop, false));
    EXPECT_EQ(shop, Texts{u"5566"});
}

// The name may sit at the end of a longer name: "data-id" is found before "id", and the name
// matches in any case. A value may be quoted or unquoted and stops at a line break. An empty value
// counts as not found.
TEST(AttributeValue, ValueOfTheFirstNameFollowedByEquals) {
    const struct {
        const char* why;
        std::u16string tag;
        std::u16string name;
        std::optional<std::u16string> value;
    } cases[] = {
        {"double-quoted", u"id=\"J_Save\" method=\"post\"", u"id", u"J_Save"},
        {"a value with the letter n is whole", u" id=\"main\"", u"id", u"main"},
        {"capital N too", u"id='J_NavMain'", u"id", u"J_NavMain"},
        {"the name in capitals, the value keeps its case", u"ID='NavBar'", u"id", u"NavBar"},
        {"stops at a line break", u"id=\"a\r\nb\"", u"id", u"a"},
        {"unquoted", u"id=plain", u"id", u"plain"},
        {"inside a longer attribute name", u"data-id=\"7\" id=\"x\"", u"id", u"7"},
        {"a name with a sign in it", u"data-uri='/a?b=1'", u"data-uri", u"/a?b=1"},
        {"missing", u"class=\"x\"", u"id", std::nullopt},
        {"empty value", u"id=\"\"", u"id", std::nullopt},
    };
    for (const auto& c : cases) {
        // The value is preset so that a successful call is seen to overwrite it. It is compared
        // only when a value is expected.
        std::u16string value = u"unchanged";
        EXPECT_EQ(AttributeValue(c.tag, c.name, value), c.value.has_value()) << c.why;
        if (c.value) {
            EXPECT_EQ(value, *c.value) << c.why;
        }
    }
}

// The input is recognised by the name productid in any letter case. An unquoted value ends at the
// next blank, and a found value keeps its own case.
TEST(ProductIdOfCell, ValueOfTheInputNamedProductid) {
    const struct {
        const char* why;
        std::u16string cell;
        std::optional<std::u16string> value;
    } cases[] = {
        {"double quotes", u"<td><input type=\"checkbox\" name=\"productid\" value=\"12345\"></td>", u"12345"},
        {"a value with the letter b is whole", u"<input type='checkbox' name='productid' value='ab12b'>", u"ab12b"},
        {"unquoted, up to a blank", u"<input class=c name=productid value=678 checked>", u"678"},
        {"capitals, value keeps its case", u"<INPUT NAME=\"ProductId\" VALUE=\"Ab9\">", u"Ab9"},
        {"another input", u"<input name=\"title\" value=\"9\">", std::nullopt},
        {"no input", u"<td>text</td>", std::nullopt},
    };
    for (const auto& c : cases) {
        std::u16string value;
        EXPECT_EQ(ProductIdOfCell(c.cell, value), c.value.has_value()) << c.why;
        if (c.value) {
            EXPECT_EQ(value, *c.value) << c.why;
        }
    }
}

// Only the form whose id is J_Save in any letter case is read; the forms before it are ignored.
// Names and values keep their case, the order follows the page, and an empty value is kept as an
// empty pair.
TEST(ParseForms, InputsOfTheSaveFormWhateverTheCaseOfItsId) {
    const std::u16string page =
        u"<form action=\"/search\" id=\"J_Search\"><input name=\"q\" value=\"x\"></form>\r\n"
        u"<form>\r\n<input name=\"loose\" value=\"1\"></form>\r\n"
        u"<FORM method=\"post\" id=\"j_save\" class=\"main\">\r\n"
        u"<input type=\"hidden\" name=\"_tb_token_\" value=\"TkN12\"/>\r\n"
        u"<input name='pageId' value='12'>\r\n"
        u"<INPUT TYPE=\"hidden\" NAME=\"Action\" VALUE=\"Layout/Save\" />\r\n"
        u"<input type=\"hidden\" name=\"empty\" value=\"\">\r\n"
        u"</FORM>";
    Pairs pairs;
    EXPECT_TRUE(ParseForms(page, pairs));
    EXPECT_EQ(pairs, (Pairs{{u"_tb_token_", u"TkN12"},
                            {u"pageId", u"12"},
                            {u"Action", u"Layout/Save"},
                            {u"empty", u""}}));
}

TEST(ParseForms, NoSaveFormOrNoInputs) {
    // The same vector is passed to all four calls and stays empty. No save form, a form without
    // inputs, a form that never closes and an empty page all return false.
    Pairs pairs;
    EXPECT_FALSE(ParseForms(u"<form id=\"J_Search\"><input name=\"q\" value=\"x\"></form>", pairs));
    EXPECT_FALSE(ParseForms(u"<form id=\"J_Save\"><p>nothing</p></form>", pairs));
    EXPECT_FALSE(ParseForms(u"<form id=\"J_Save\"><input name=\"q\" value=\"x\">", pairs)) << "unclosed form";
    EXPECT_FALSE(ParseForms(u"", pairs));
    EXPECT_TRUE(pairs.empty());
}

// Compiled patterns are shared between threads; every thread must see the results of one.
TEST(CollectGroups, SameResultsFromManyThreads) {
    const std::u16string text = u"<option value=\"1\">a</option><option value=\"2\">B</option>";
    const std::u16string pattern = uR"(<option\b+value="{\d+}".*?>{.+?}</option>)";
    const Texts expected{u"1", u"a", u"2", u"B"};
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    // Each thread checks an id of its own ("xa" to "xd"), so a result leaking between threads
    // would fail the comparison. Each thread writes only its own element of good, so no lock is
    // needed.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                Texts groups;
                std::u16string value;
                bool ok = CollectGroups(text, pattern, groups, true) && groups == expected &&
                          AttributeValue(u"id=\"x" + std::u16string(1, char16_t(u'a' + t)) + u"\"", u"id", value) &&
                          value == u"x" + std::u16string(1, char16_t(u'a' + t));
                good[t] += ok ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // All 200 rounds in each of the four threads must pass.
    EXPECT_EQ(good, (std::vector<int>(4, 200)));
}

}  // namespace
