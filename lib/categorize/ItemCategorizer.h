// The pieces of item categorisation: reading the category-admin pages, scoring an item's title
// against a category, choosing each item's category and telling the marketplace about it.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// "http://" + the category host (shop-category administration), without a trailing slash.
std::u16string CategoryHostAddress();

// Reads the product table of a product-list page. Titles and ids are appended in pairs, in table
// order. 1 when the table was found, 0 otherwise.
int ParseProductList(const std::u16string& html, std::vector<std::u16string>& titles,
                     std::vector<std::u16string>& ids);

// Reads the category options that follow the first "未分类宝贝" of a page. Ids and names are
// appended in pairs, in page order. 0 (nothing added) when there is no such text or the options
// do not pair up.
int ParseCategoryOptions(const std::u16string& html, std::vector<std::u16string>& ids,
                         std::vector<std::u16string>& names);

// The keyword -> score pairs of a dictionary value: either "[keyword,score]" groups or, when no
// group is valid, a plain comma-separated list whose every part scores 100.
std::map<std::u16string, int> ParseKeywordScores(const std::u16string& value);

// Puts one product into one category. 1 when the marketplace answered with success, else 0.
int AddCategory(const std::u16string& token, const std::u16string& categoryId,
                const std::u16string& productId);

// What categorising one page of products decided: the direct matches in the order they were
// found, then the best dictionary match per product, in ascending product-id order.
struct PagePlan {
    struct Assignment {
        std::u16string categoryId;
        std::u16string productId;
    };
    std::vector<Assignment> direct;
    // product id -> (category id, score)
    std::map<std::u16string, std::pair<std::u16string, int>> pending;
};

// Scores titles against categories for one categorisation run. The dictionary is consulted once
// per category key and run; its answers are kept, parsed, for the rest of the run.
class ItemCategorizer {
public:
    static constexpr int kDirectMatch = 100;
    // Returns the dictionary value of a key, empty when there is none.
    using DictionaryLookup = std::function<std::u16string(const std::u16string& key)>;

    explicit ItemCategorizer(DictionaryLookup lookup);

    // 100 when the title contains the category's key text; otherwise the best score of the
    // category's dictionary keywords that the title contains, or 0.
    int ScoreCategory(const std::u16string& categoryName, const std::u16string& title);

    // Chooses categories for one page of products (titles and ids in pairs) among the categories
    // (ids and names in pairs, in option order).
    PagePlan PlanPage(const std::vector<std::u16string>& titles,
                      const std::vector<std::u16string>& productIds,
                      const std::vector<std::u16string>& categoryIds,
                      const std::vector<std::u16string>& categoryNames);

private:
    // Which code units a text holds, folded into 128 bits: a text can only contain another when
    // it holds every unit of it, so most substring searches that would fail are never made.
    struct UnitMask {
        uint64_t bits[2] = {0, 0};
        explicit UnitMask(const std::u16string& text);
        bool MayContain(const UnitMask& part) const {
            return (part.bits[0] & ~bits[0]) == 0 && (part.bits[1] & ~bits[1]) == 0;
        }
    };
    struct Keyword {
        std::u16string text;
        UnitMask mask;
        int score;
    };
    struct CategoryRule {
        std::u16string key;
        UnitMask keyMask{std::u16string()};
        // Keywords that can raise a score (score >= 1), highest score first.
        std::vector<Keyword> keywords;
    };
    const CategoryRule& RuleFor(const std::u16string& categoryName);
    static int Score(const CategoryRule& rule, const std::u16string& title, const UnitMask& titleMask);

    DictionaryLookup m_lookup;
    std::unordered_map<std::u16string, std::unique_ptr<CategoryRule>> m_rules;
};
