// Item categorisation: page scraping, scoring and the addCategory request.
#include "ItemCategorizer.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "Endpoints.h"
#include "HttpClient.h"
#include "PatternDialect.h"
#include "platform/text.h"

namespace {

// The one group this captures is the table body after the header naming the product column;
// ParseProductList splits only that text into rows.
const char16_t kProductTablePattern[] = u"<table\\b*?>.*宝贝名称.*?<tbody\\b+{.*}</table>";
// Each option yields two groups, the numeric value and then the label, which is why
// ParseCategoryOptions needs an even count.
const char16_t kCategoryOptionPattern[] = u"<option\\b+value=\"{\\d+}\".*?>{.+?}</option>";
const char16_t kUncategorised[] = u"未分类宝贝";
const char16_t kOperationSucceeded[] = u"操作成功";

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// The decimal number at the start of text (after white space), up to the first non-digit.
int LeadingNumber(const std::u16string& text) {
    // Only ASCII digits are read and no sign is handled: " 85kg" gives 85, and "-5" or "abc" gives
    // 0, which later drops the keyword.
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    long long number = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        number = number * 10 + (text[i] - u'0');
        // Checking after each digit keeps the long long from overflowing and caps the result at
        // INT_MAX.
        if (number > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(number);
}

// The key a category is known by: the text after the first "-" (a child category's own name),
// unless the name starts with it.
std::u16string CategoryKey(const std::u16string& name) {
    // "Shoes-Boots" gives "Boots" and "a-b-c" gives "b-c", while "-x" starts with the hyphen and
    // stays whole.
    size_t hyphen = name.find(u'-');
    if (hyphen != std::u16string::npos && hyphen != 0) return name.substr(hyphen + 1);
    return name;
}

}  // namespace

std::u16string CategoryHostAddress() { return u"http://" + endpoints::CategoryHost(); }

int ParseProductList(const std::u16string& html, std::vector<std::u16string>& titles,
                     std::vector<std::u16string>& ids) {
    std::vector<std::u16string> groups;
    // When the table is missing the result is 0 and nothing is appended.
    if (!CollectGroups(html, kProductTablePattern, groups, false) || groups.empty()) return 0;
    const std::u16string& rows = groups[0];

    size_t rowPosition = 0;
    for (;;) {
        std::u16string row = SplitNext(rows, rowPosition, u"<tr");
        // An empty piece ends the rows, so the table body is read only up to the first empty row.
        if (row.empty()) break;
        std::u16string id;
        std::u16string title;
        size_t cellPosition = 0;
        // The id comes from the second cell, read in lower case, and the title from the fourth. A
        // row is kept only once it has both, so titles and ids stay paired, and the break adds
        // each row at most once.
        for (int cellIndex = 0;; ++cellIndex) {
            std::u16string cell = SplitNext(row, cellPosition, u"<td");
            if (cell.empty()) break;
            if (cellIndex == 1) {
                ProductIdOfCell(plat::text::LowerUnits(cell), id);
            } else if (cellIndex == 3) {
                if (auto text = FirstTextRun(cell)) title = *text;
            }
            if (!id.empty() && !title.empty()) {
                titles.push_back(title);
                ids.push_back(id);
                break;
            }
        }
    }
    // The result is 1 even when no row produced a pair; the caller sees that as empty lists.
    return 1;
}

int ParseCategoryOptions(const std::u16string& html, std::vector<std::u16string>& ids,
                         std::vector<std::u16string>& names) {
    // Searching begins at the uncategorised marker, so options earlier on the page are never read.
    size_t start = html.find(kUncategorised);
    if (start == std::u16string::npos) return 0;
    std::vector<std::u16string> texts;
    CollectGroups(html.substr(start), kCategoryOptionPattern, texts, true);
    // An odd count rejects the whole page rather than pairing ids with the wrong names.
    if (texts.size() % 2 != 0) return 0;
    for (size_t i = 0; i < texts.size(); i += 2) {
        ids.push_back(texts[i]);
        names.push_back(texts[i + 1]);
    }
    return 1;
}

// "[a,80][b,x][,5][c" gives a:80 and b:0: the group without a keyword is skipped and the unclosed
// bracket stops the scan. A repeated keyword keeps its last score.
std::map<std::u16string, int> ParseKeywordScores(const std::u16string& value) {
    std::map<std::u16string, int> scores;
    size_t position = 0;
    for (;;) {
        size_t open = value.find(u'[', position);
        if (open == std::u16string::npos) break;
        size_t close = value.find(u']', open + 1);
        if (close == std::u16string::npos) break;
        std::u16string group = value.substr(open + 1, close - open - 1);
        position = close + 1;
        if (group.size() < 2) continue;
        size_t comma = group.find(u',');
        if (comma == std::u16string::npos || comma == 0) continue;
        scores[group.substr(0, comma)] = LeadingNumber(group.substr(comma + 1));
    }
    // Fallback: "a,b" gives a:100 and b:100, and "[x]" becomes the single keyword "[x]" at 100.
    if (!scores.empty()) return scores;

    size_t partStart = 0;
    for (;;) {
        size_t comma = value.find(u',', partStart);
        if (comma == std::u16string::npos) {
            scores[value.substr(partStart)] = ItemCategorizer::kDirectMatch;
            break;
        }
        scores[value.substr(partStart, comma - partStart)] = ItemCategorizer::kDirectMatch;
        partStart = comma + 1;
    }
    return scores;
}

int AddCategory(const std::u16string& token, const std::u16string& categoryId,
                const std::u16string& productId) {
    // The marketplace wants a changing number against caching: the low 32 bits of the time.
    const int32_t rnd = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    const std::u16string address = CategoryHostAddress() +
        u"/shop_category_product_list_new.htm?sub_command=addCategory&cat=" + categoryId +
        u"&_tb_token_=" + token + u"&id=J_" + productId + u"&_input_charset=utf-8&rnd=" +
        plat::text::AnsiToUtf16(std::to_string(rnd));
    HttpClient client;
    std::u16string answer;
    client.SendRequest(1, address.c_str(), nullptr, true, answer);
    // Only an answer that holds the success text counts. An empty or different answer gives 0, and
    // CategorizeItems then stops that page's dictionary matches.
    return answer.find(kOperationSucceeded) != std::u16string::npos ? 1 : 0;
}

ItemCategorizer::ItemCategorizer(DictionaryLookup lookup) : m_lookup(std::move(lookup)) {}

ItemCategorizer::UnitMask::UnitMask(const std::u16string& text) {
    for (char16_t unit : text) {
        // The top 7 bits of the 32-bit product choose one of 128 bits. For 'A' (0x41) the product
        // is 0x2C15E5F1, so the bit is 22 in word 0.
        const unsigned bit = (static_cast<uint32_t>(unit) * 0x9E3779B1u) >> 25;  // 0..127
        // Different units can share a bit, so MayContain can pass wrongly but never fails wrongly;
        // Score still confirms with find. An empty text has no bits and passes any check.
        bits[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
}

// Rules are cached by full category name for the run, and the dictionary is asked at most twice
// per name.
const ItemCategorizer::CategoryRule& ItemCategorizer::RuleFor(const std::u16string& categoryName) {
    auto found = m_rules.find(categoryName);
    if (found != m_rules.end()) return *found->second;

    // The rule lives behind a unique_ptr so that the references PlanPage keeps stay valid while
    // later RuleFor calls grow the map.
    auto rule = std::make_unique<CategoryRule>();
    rule->key = CategoryKey(categoryName);
    rule->keyMask = UnitMask(rule->key);
    std::u16string value = m_lookup ? m_lookup(rule->key) : std::u16string();
    if (value.empty() && m_lookup) value = m_lookup(rule->key + u"\n");
    // An empty value means no keywords (parsed, it would be the empty keyword, which every title
    // contains).
    if (!value.empty()) {
        // Keywords scoring below 1, such as "[a,0]" or an unreadable score, are dropped.
        for (const auto& [keyword, score] : ParseKeywordScores(value))
            if (score >= 1) rule->keywords.push_back({keyword, UnitMask(keyword), score});
    }
    // With the best keyword first, the first one a title contains gives its score.
    std::stable_sort(rule->keywords.begin(), rule->keywords.end(),
                     [](const Keyword& a, const Keyword& b) { return a.score > b.score; });
    return *m_rules.emplace(categoryName, std::move(rule)).first->second;
}

int ItemCategorizer::Score(const CategoryRule& rule, const std::u16string& title, const UnitMask& titleMask) {
    // A key match returns 100 even when a keyword would score more. Dictionary scores can exceed
    // 100: "[a,150]" yields 150, which PlanPage treats as a pending score.
    if (titleMask.MayContain(rule.keyMask) && title.find(rule.key) != std::u16string::npos) return kDirectMatch;
    for (const Keyword& keyword : rule.keywords)
        if (titleMask.MayContain(keyword.mask) && title.find(keyword.text) != std::u16string::npos)
            return keyword.score;
    return 0;
}

int ItemCategorizer::ScoreCategory(const std::u16string& categoryName, const std::u16string& title) {
    return Score(RuleFor(categoryName), title, UnitMask(title));
}

PagePlan ItemCategorizer::PlanPage(const std::vector<std::u16string>& titles,
                                   const std::vector<std::u16string>& productIds,
                                   const std::vector<std::u16string>& categoryIds,
                                   const std::vector<std::u16string>& categoryNames) {
    const size_t categoryCount = std::min(categoryIds.size(), categoryNames.size());
    std::vector<const CategoryRule*> rules;
    rules.reserve(categoryCount);
    for (size_t c = 0; c < categoryCount; ++c) rules.push_back(&RuleFor(categoryNames[c]));

    PagePlan plan;
    const size_t productCount = std::min(titles.size(), productIds.size());
    for (size_t p = 0; p < productCount; ++p) {
        const std::u16string& title = titles[p];
        const std::u16string& productId = productIds[p];
        const UnitMask titleMask(title);
        for (size_t c = 0; c < categoryCount; ++c) {
            const int score = Score(*rules[c], title, titleMask);
            if (score <= 0) continue;
            // A title reaching exactly 100 takes that category at once, replaces any pending
            // choice and skips the later categories. For scores of 60, 80 and then 100 across
            // three categories, the third goes to direct and nothing stays pending.
            if (score == kDirectMatch) {
                plan.direct.push_back({categoryIds[c], productId});
                plan.pending.erase(productId);
                break;
            }
            auto entry = plan.pending.find(productId);
            if (entry == plan.pending.end())
                plan.pending.emplace(productId, std::make_pair(categoryIds[c], score));
            else if (entry->second.second < score)  // an equal score keeps the earlier category
                entry->second = {categoryIds[c], score};
        }
    }
    // A product that no category scored above 0 appears in neither list.
    return plan;
}
