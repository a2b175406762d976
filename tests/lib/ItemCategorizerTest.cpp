// Item categorisation pieces without the network: dictionary values, scores, page scraping and
// the choice of categories for a page.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "ItemCategorizer.h"
#include "platform/text.h"

namespace {

// Tests the categorisation pieces offline: ParseKeywordScores on both dictionary value forms,
// ScoreCategory with dictionaries given as lookup functions by LookupIn, PlanPage, and the
// scrapers ParseProductList and ParseCategoryOptions on hand-built markup. LookupIn wraps a map
// and can count calls, which lets a test show that ScoreCategory remembers look-ups. PlanPage is
// checked against a hand-worked page and against PlanPairByPair, a reference that scores every
// product against every category, over fifty seeded random rounds whose small alphabets force
// overlaps and ties.
TEST(KeywordScoresTest, ParsesBothValueForms) {
    using Scores = std::map<std::u16string, int>;
    struct Case {
        const char* why;
        std::u16string value;
        Scores scores;
    } cases[] = {
        {"bracketed pairs", u"[shoes,80][boots,60]", {{u"shoes", 80}, {u"boots", 60}}},
        {"white space before the score, text after the digits", u"[鞋, 75分][靴,\t5x9]", {{u"鞋", 75}, {u"靴", 5}}},
        {"no digits give 0", u"[鞋,abc]", {{u"鞋", 0}}},
        {"text outside groups is ignored", u"x[鞋,10]y[靴,20]z", {{u"鞋", 10}, {u"靴", 20}}},
        {"a repeated keyword keeps the last score", u"[鞋,10][鞋,30]", {{u"鞋", 30}}},
        {"invalid groups are skipped", u"[a][,5][靴,40]", {{u"靴", 40}}},
        {"the keyword ends at the first comma", u"[a,b,7]", {{u"a", 0}}},
        {"plain list", u"sneaker,trainer", {{u"sneaker", 100}, {u"trainer", 100}}},
        {"plain list with a trailing comma holds the empty keyword", u"sneaker,", {{u"sneaker", 100}, {u"", 100}}},
        {"parts are not trimmed", u" a ,,b", {{u" a ", 100}, {u"", 100}, {u"b", 100}}},
        {"brackets without a valid group are a plain list", u"[x]", {{u"[x]", 100}}},
        {"an unclosed group is a plain list", u"[鞋,10", {{u"[鞋", 100}, {u"10", 100}}},
    };
    // The rows show the rules. A value with at least one valid [keyword,score] group is read as
    // groups, and text outside them is ignored. The score is the run of digits after the first
    // comma and any white space, so [a,b,7] gives a score of 0 because "b,7" starts with no digit.
    // A later group for the same keyword replaces an earlier one. Without a valid group, the whole
    // value is split at commas into untrimmed keywords scoring 100 each.
    for (const auto& c : cases) EXPECT_EQ(ParseKeywordScores(c.value), c.scores) << c.why;
}

// The map is copied into the lookup, which answers an empty string for a missing key. When calls
// is given, every look-up increments it, so the counter must outlive the lookup.
ItemCategorizer::DictionaryLookup LookupIn(const std::map<std::u16string, std::u16string>& dictionary,
                                           int* calls = nullptr) {
    return [dictionary, calls](const std::u16string& key) {
        if (calls) ++*calls;
        auto found = dictionary.find(key);
        return found == dictionary.end() ? std::u16string() : found->second;
    };
}

TEST(ScoreCategoryTest, DirectMatchesAndDictionaryScores) {
    const std::map<std::u16string, std::u16string> dictionary = {
        {u"鞋子", u"[shoes,80][boots,60][sandal,0]"},
        {u"运动", u"sneaker,trainer"},
        {u"全部", u"sneaker,"},
        {u"括号", u"[x]"},
        {u"靴子\n", u"[靴,90]"},
        {u"低分", u"[鞋,0]"},
        {u"大写", u"[Shoes,40]"},
    };
    // The key is the part of the name after its first hyphen, unless the hyphen comes first. A
    // title containing the key scores 100, and an empty key is found in every title. Otherwise the
    // best positive score of the dictionary keywords found in the title counts, looked up under
    // the key and then under the key plus a line feed. For example, "a-b-c" gives key "b-c", which
    // is found in "xb-cx".
    ItemCategorizer categorizer(LookupIn(dictionary));
    struct Case {
        const char* why;
        std::u16string name;
        std::u16string title;
        int score;
    } cases[] = {
        {"name in title", u"鞋子", u"新款鞋子包邮", 100},
        {"direct match is case-sensitive", u"Boots", u"boots sale", 0},
        {"child name of parent-child", u"鞋子-靴子", u"真皮靴子", 100},
        {"parent name alone is not the key", u"鞋子-靴子", u"鞋子", 0},
        {"only the first hyphen splits", u"a-b-c", u"xb-cx", 100},
        {"leading hyphen keeps the whole name", u"-鞋", u"-鞋子", 100},
        {"trailing hyphen: empty key matches every title", u"其他-", u"anything", 100},
        {"best keyword of the title", u"鞋子", u"shoes and boots", 80},
        {"one keyword", u"鞋子", u"boots", 60},
        {"a keyword scoring 0 does not count", u"鞋子", u"sandal", 0},
        {"no keyword in the title", u"鞋子", u"hat", 0},
        {"keywords are case-sensitive", u"大写", u"shoes", 0},
        {"plain list scores 100", u"运动", u"trainer", 100},
        {"trailing comma scores every title 100", u"全部", u"hat", 100},
        {"brackets without a valid group", u"括号", u"a[x]b", 100},
        {"brackets without a valid group, title without them", u"括号", u"x", 0},
        {"key with a line feed when the plain key is missing", u"靴子", u"高帮靴", 90},
        {"all scores below 1", u"低分", u"鞋", 0},
        {"no dictionary entry", u"帽子", u"shoes", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categorizer.ScoreCategory(c.name, c.title), c.score) << c.why;
}

TEST(ScoreCategoryTest, ConsultsTheDictionaryOncePerCategoryInARun) {
    int calls = 0;
    // One category is stored only under its line-feed key and one under its plain key; the third
    // has no entry at all.
    ItemCategorizer categorizer(LookupIn({{u"靴子\n", u"[靴,90]"}, {u"鞋子", u"[鞋,50]"}}, &calls));
    // Five passes over the same three categories; the count below is what one pass costs, so every
    // later pass must be answered from the categorizer's memory, misses included.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(categorizer.ScoreCategory(u"靴子", u"高帮靴"), 90);
        EXPECT_EQ(categorizer.ScoreCategory(u"鞋子", u"布鞋"), 50);
        EXPECT_EQ(categorizer.ScoreCategory(u"帽子", u"布鞋"), 0);
    }
    // Two keys for the missing and the line-feed entries, one for the plain one.
    EXPECT_EQ(calls, 2 + 1 + 2);
}

// What categorising a page must decide, worked out pair by pair with a dictionary look-up for
// every pair that has no direct match.
PagePlan PlanPairByPair(const std::map<std::u16string, std::u16string>& dictionary,
                        const std::vector<std::u16string>& titles, const std::vector<std::u16string>& productIds,
                        const std::vector<std::u16string>& categoryIds,
                        const std::vector<std::u16string>& categoryNames) {
    auto lookup = LookupIn(dictionary);
    // Applies the same scoring rules as ScoreCategory, but looks up every pair afresh with no
    // memory of earlier look-ups.
    auto score = [&](const std::u16string& name, const std::u16string& title) {
        std::u16string key = name;
        size_t hyphen = name.find(u'-');
        if (hyphen != std::u16string::npos && hyphen != 0) key = name.substr(hyphen + 1);
        if (title.find(key) != std::u16string::npos) return 100;
        std::u16string value = lookup(key);
        if (value.empty()) value = lookup(key + u"\n");
        if (value.empty()) return 0;
        int best = 0;
        for (const auto& [keyword, s] : ParseKeywordScores(value))
            if (title.find(keyword) != std::u16string::npos && s > best) best = s;
        return best;
    };
    PagePlan plan;
    // For each product, categories are tried in order. The first score of 100 makes a direct
    // entry, drops any pending entry for that product and ends its search. Otherwise the highest
    // positive score is kept as pending.
    for (size_t p = 0; p < titles.size(); ++p) {
        for (size_t c = 0; c < categoryIds.size(); ++c) {
            int s = score(categoryNames[c], titles[p]);
            if (s <= 0) continue;
            if (s == 100) {
                plan.direct.push_back({categoryIds[c], productIds[p]});
                plan.pending.erase(productIds[p]);
                break;
            }
            auto entry = plan.pending.find(productIds[p]);
            // The strict comparison keeps the earlier category on a tie, and a product id repeated
            // on the page competes with its earlier rows for the same entry.
            if (entry == plan.pending.end() || entry->second.second < s) plan.pending[productIds[p]] = {categoryIds[c], s};
        }
    }
    return plan;
}

// Direct entries must match in order; pending entries are compared as a whole map.
void ExpectSamePlan(const PagePlan& actual, const PagePlan& expected) {
    ASSERT_EQ(actual.direct.size(), expected.direct.size());
    for (size_t i = 0; i < actual.direct.size(); ++i) {
        EXPECT_EQ(actual.direct[i].categoryId, expected.direct[i].categoryId) << i;
        EXPECT_EQ(actual.direct[i].productId, expected.direct[i].productId) << i;
    }
    EXPECT_EQ(actual.pending, expected.pending);
}

TEST(PlanPageTest, DirectMatchesPendingEntriesAndTies) {
    ItemCategorizer categorizer(LookupIn({{u"鞋", u"[皮,60][布,40]"}, {u"靴", u"[皮,60][高帮,70]"}, {u"包", u"[皮,50]"}}));
    const std::vector<std::u16string> categoryIds = {u"11", u"12", u"13", u"14"};
    const std::vector<std::u16string> names = {u"鞋", u"靴", u"包", u"帽"};
    const std::vector<std::u16string> titles = {
        u"皮面",        // 60 for 鞋 and 靴: the earlier category keeps it
        u"高帮布面",    // 40 for 鞋, then 70 for 靴
        u"真皮帽",      // pending 60 for 鞋 until 帽 matches directly: no pending entry left
        u"包包 靴",     // 靴 matches directly first; 包 is not looked at
        u"无关",
    };
    const std::vector<std::u16string> ids = {u"9", u"10", u"300", u"2", u"5"};

    PagePlan plan = categorizer.PlanPage(titles, ids, categoryIds, names);

    // Product 300 goes directly to category 14 and product 2 to 12; product 5 scores nothing in
    // any category, so it appears in neither list.
    ASSERT_EQ(plan.direct.size(), 2u);
    EXPECT_EQ(plan.direct[0].productId, u"300");
    EXPECT_EQ(plan.direct[0].categoryId, u"14");
    EXPECT_EQ(plan.direct[1].productId, u"2");
    EXPECT_EQ(plan.direct[1].categoryId, u"12");
    // Ascending product id in code-unit order: "10" before "9".
    std::vector<std::u16string> order;
    for (const auto& entry : plan.pending) order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::u16string>{u"10", u"9"}));
    // Product 9 ties at 60 for categories 11 and 12 and keeps 11; product 10 moves from 11 at 40
    // to 12 at 70.
    EXPECT_EQ(plan.pending.at(u"9"), std::make_pair(std::u16string(u"11"), 60));
    EXPECT_EQ(plan.pending.at(u"10"), std::make_pair(std::u16string(u"12"), 70));
}

TEST(PlanPageTest, SameChoicesAsLookingUpEveryPair) {
    // Small alphabets so that names, keywords and titles overlap often.
    std::mt19937 random(20240611);
    auto word = [&](int minLength, int maxLength) {
        // The hyphen is among the letters so that names exercise the key split; indexes 0 to 6
        // cover the seven letters and never reach the terminator.
        static const char16_t letters[] = u"鞋靴包皮布帽-";
        std::u16string text;
        int length = std::uniform_int_distribution<int>(minLength, maxLength)(random);
        for (int i = 0; i < length; ++i) text += letters[std::uniform_int_distribution<int>(0, 6)(random)];
        return text;
    };
    for (int round = 0; round < 50; ++round) {
        std::map<std::u16string, std::u16string> dictionary;
        std::vector<std::u16string> categoryIds, names, titles, productIds;
        for (int c = 0; c < 12; ++c) {
            categoryIds.push_back(std::u16string(u"c") + char16_t(u'A' + c));
            names.push_back(word(1, 4));
        }
        for (int d = 0; d < 10; ++d) {
            std::u16string value;
            // Form 0 is a plain list with a trailing comma and possibly empty keywords; forms 1 to
            // 3 are bracketed, and form 3 is stored under its key plus a line feed. Scores from 0
            // to 120 cover zero, exactly 100 and above 100.
            int form = std::uniform_int_distribution<int>(0, 3)(random);
            for (int k = 0; k < 3; ++k) {
                int score = std::uniform_int_distribution<int>(0, 120)(random);
                value += form == 0 ? word(0, 2) + u"," : u"[" + word(1, 2) + u"," +
                         plat::text::AnsiToUtf16(std::to_string(score)) + u"]";
            }
            dictionary[word(1, 3) + (form == 3 ? u"\n" : u"")] = value;
        }
        for (int p = 0; p < 40; ++p) {
            titles.push_back(word(2, 8));
            // Forty products drawn from ids 1 to 60 make repeated ids likely, which tests how
            // repeats share pending and direct entries.
            productIds.push_back(plat::text::AnsiToUtf16(std::to_string(std::uniform_int_distribution<int>(1, 60)(random))));
        }
        SCOPED_TRACE(round);
        ItemCategorizer categorizer(LookupIn(dictionary));
        ExpectSamePlan(categorizer.PlanPage(titles, productIds, categoryIds, names),
                       PlanPairByPair(dictionary, titles, productIds, categoryIds, names));
    }
}

// Product-list pages as the marketplace writes them: rows of check box, picture, title cells.
std::u16string ProductPage(const std::u16string& rows, const std::u16string& tableTag = u"<table>",
                           const std::u16string& tbody = u"<tbody class=\"list\">\n") {
    // A heading link, a select holding the uncategorised option, then the table with an item-name
    // header column. The table tag and the tbody are parameters so that rows can test capitals and
    // attributes.
    return u"<html><body><a>宝贝归类</a><select><option value=\"0\">未分类宝贝</option>"
           u"<option value=\"7\">鞋</option></select>\n" + tableTag +
           u"<thead><tr><th></th><th></th><th>宝贝名称</th></tr></thead>\n" + tbody + rows +
           u"</tbody></table></body></html>";
}

// Cells in the marketplace's order: check box carrying the product id, picture, title inside a
// link, then status.
std::u16string Row(const std::u16string& id, const std::u16string& title) {
    return u"<tr>\n<td class=\"c\"><input type=\"checkbox\" name=\"productID\" value=\"" + id + u"\" /></td>\n"
           u"<td><img src=\"p.jpg\"></td>\n<td class=\"t\"><a href=\"x\">" + title + u"</a></td>\n<td>未分类</td>\n</tr>\n";
}

TEST(ParseProductListTest, ReadsRowsOfTheProductTable) {
    using Texts = std::vector<std::u16string>;
    struct Case {
        const char* why;
        std::u16string page;
        int result;
        Texts titles;
        Texts ids;
    } cases[] = {
        {"rows in table order", ProductPage(Row(u"31", u"红色 鞋子") + Row(u"4", u"Boots")), 1,
         {u"红色 鞋子", u"Boots"}, {u"31", u"4"}},
        {"table tags in capitals; the title keeps its case", ProductPage(
             u"<tr><td><INPUT TYPE=checkbox NAME=PRODUCTID VALUE=\"77\"></td><td></td><td><B>Shoe Box</B></td></tr>",
             u"<TABLE>", u"<TBODY >"), 1, {u"Shoe Box"}, {u"77"}},
        {"rows and cells are cut at lower-case <tr and <td only", ProductPage(
             u"<TR><TD><input name=\"productid\" value=\"77\"></TD><TD></TD><TD>Shoe Box</TD></TR>"), 1, {}, {}},
        {"a row without a title or without an id is skipped",
         ProductPage(Row(u"1", u"") + Row(u"", u"鞋子") + Row(u"3", u"靴子")), 1, {u"靴子"}, {u"3"}},
        {"a one-character title is a title", ProductPage(Row(u"1", u"鞋") + Row(u"2", u"靴子")), 1,
         {u"鞋", u"靴子"}, {u"1", u"2"}},
        {"body beginning at once with <tr yields nothing", ProductPage(Row(u"1", u"鞋子"), u"<table>", u"<tbody "),
         1, {}, {}},
        {"empty table", ProductPage(u""), 1, {}, {}},
        {"no item-name column", u"<table><tbody class=\"x\">" + Row(u"1", u"鞋子") + u"</table>", 0, {}, {}},
        {"table tag with attributes is not the product table",
         ProductPage(Row(u"1", u"鞋子"), u"<table class=\"x\">"), 0, {}, {}},
        {"broken markup: rows without cells, cells cut short", ProductPage(
             u"<tr>junk<tr><td><input name=productid value=5<td>" + Row(u"6", u"靴子") + u"<tr><td"), 1,
         {u"靴子"}, {u"6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Pre-filled so each case checks that parsing appends to the vectors and leaves earlier
        // entries alone.
        Texts titles = {u"earlier"}, ids = {u"0"};
        // 0 when the plain table tag or the item-name column is missing. Rows and cells are cut
        // only at lower-case "<tr" and "<td", and rows lacking an id or a title are skipped.
        EXPECT_EQ(ParseProductList(c.page, titles, ids), c.result);
        Texts expectedTitles = {u"earlier"}, expectedIds = {u"0"};
        expectedTitles.insert(expectedTitles.end(), c.titles.begin(), c.titles.end());
        expectedIds.insert(expectedIds.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(titles, expectedTitles);
        EXPECT_EQ(ids, expectedIds);
    }
}

TEST(ParseCategoryOptionsTest, ReadsOnlyTheOptionsAfterTheUncategorisedOne) {
    using Texts = std::vector<std::u16string>;
    struct Case {
        const char* why;
        std::u16string page;
        int result;
        Texts ids;
        Texts names;
    } cases[] = {
        {"options after 未分类宝贝",
         u"<option value=\"1\">所有宝贝</option><option value=\"0\">未分类宝贝</option>\n"
         u"<option value=\"21\" selected>鞋子</option><OPTION VALUE=\"22\">鞋子-靴子</OPTION>\n"
         u"<option  value=\"23\">a\nb</option>",
         1, {u"21", u"22", u"23"}, {u"鞋子", u"鞋子-靴子", u"a\nb"}},
        {"no 未分类宝贝", u"<option value=\"21\">鞋子</option>", 0, {}, {}},
        {"no options after it", u"未分类宝贝</option></select>", 1, {}, {}},
        {"option values that are not numbers are not read",
         u"未分类宝贝<option value=\"x1\">甲</option><option value=\"5\">乙</option>", 1, {u"5"}, {u"乙"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Texts ids, names;
        // Only options after the uncategorised one are read, and only those with numeric values;
        // names are kept as written, line feeds included, and 0 means the uncategorised option was
        // not found.
        EXPECT_EQ(ParseCategoryOptions(c.page, ids, names), c.result);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
