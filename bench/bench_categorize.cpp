// Choosing categories for a shop's items as a categorisation run does, requests left out: 10,000
// products in pages of 40 against 200 categories, with a dictionary entry (a Berkeley DB file)
// for every category, so every product-category pair is scored: 2,000,000 pairs a run.
#include <benchmark/benchmark.h>

#include <db_cxx.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CategoryDictionary.h"
#include "ItemCategorizer.h"

namespace {

// With pages of 40, the 10,000 products make 250 pages, and 10,000 × 200 gives the 2,000,000 pairs
// a run reports.
constexpr int kProducts = 10000;
constexpr int kCategories = 200;
constexpr int kPageSize = 40;
// Each category's dictionary value holds this many bracketed keyword-and-number entries.
constexpr int kKeywordsPerCategory = 6;

// Built once by TheShop and shared by every iteration. The category vectors run in parallel, and
// so do the per-page vectors: the i-th title of a page belongs to the i-th id of that page.
struct Shop {
    std::vector<std::u16string> categoryIds, categoryNames;
    std::vector<std::vector<std::u16string>> pageTitles, pageIds;  // per page
    std::string folder;
    CategoryDictionary::Handle dictionary;
};

// Widens the ASCII decimal digits one char per unit, so 5000003 becomes u"5000003".
std::u16string Number(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) text += char16_t(c);
    return text;
}

// Writes each UTF-16 unit low byte first with no terminator, so the unit 0x4E01 becomes the bytes
// 0x01 0x4E.
void PutRecord(Db& db, const std::u16string& key, const std::u16string& value) {
    auto bytes = [](const std::u16string& text) {
        std::string out;
        for (char16_t unit : text) { out += char(unit & 0xFF); out += char(unit >> 8); }
        return out;
    };
    std::string k = bytes(key), v = bytes(value);
    // The Dbt records point into k and v, which must stay alive until put returns.
    Dbt keyRecord(k.data(), u_int32_t(k.size())), dataRecord(v.data(), u_int32_t(v.size()));
    db.put(nullptr, &keyRecord, &dataRecord, 0);
}

// Titles of about 30 characters from common CJK characters; a tenth carry a category's name, four
// tenths a dictionary keyword, the rest match nothing and are scored against every category.
Shop& TheShop() {
    // The lambda runs only on the first call, and the fixed seed 7 makes every run build the same
    // categories and titles.
    static Shop shop = [] {
        Shop s;
        std::mt19937 random(7);
        // Characters are drawn from the 3000 code points starting at U+4E00, in the CJK Unified
        // Ideographs block.
        auto character = [&] { return char16_t(0x4E00 + std::uniform_int_distribution<int>(0, 2999)(random)); };
        auto word = [&](int length) {
            std::u16string text;
            for (int i = 0; i < length; ++i) text += character();
            return text;
        };
        std::vector<std::u16string> keys;
        std::vector<std::vector<std::u16string>> keywords(kCategories);
        for (int c = 0; c < kCategories; ++c) {
            s.categoryIds.push_back(Number(5000000 + c));
            keys.push_back(word(3));
            // A name is two random characters, a hyphen, then the category's three-character key.
            s.categoryNames.push_back(word(2) + u"-" + keys.back());
            for (int k = 0; k < kKeywordsPerCategory; ++k) keywords[c].push_back(word(2));
        }

        char pattern[] = "/tmp/bench-categorize-XXXXXX";
        s.folder = mkdtemp(pattern);
        Db db(nullptr, 0);
        db.open(nullptr, (s.folder + "/cates.db").c_str(), nullptr, DB_BTREE, DB_CREATE, 0);
        for (int c = 0; c < kCategories; ++c) {
            std::u16string value;
            for (int k = 0; k < kKeywordsPerCategory; ++k)
                value += u"[" + keywords[c][k] + u"," + Number(30 + (c * 7 + k * 11) % 60) + u"]";
            // Every fourth category (c = 0, 4, 8, ...) is stored under its key with a line feed
            // appended.
            PutRecord(db, c % 4 == 0 ? keys[c] + u"\n" : keys[c], value);  // some under the line-feed key
        }
        db.close(0);

        for (int p = 0; p < kProducts; ++p) {
            // A new page opens at every multiple of 40, so product p lands on page p/40.
            if (p % kPageSize == 0) { s.pageTitles.emplace_back(); s.pageIds.emplace_back(); }
            std::u16string title = word(14);
            // Kind 0 inserts a random category's key, making a 31-character title. Kinds 1 to 4
            // insert one of its keywords, picked by p % 6, making 30 characters. Kinds 5 to 9
            // leave the two 14-character halves alone, making 28.
            const int kind = p % 10;
            const int c = std::uniform_int_distribution<int>(0, kCategories - 1)(random);
            if (kind == 0) title += keys[c];
            else if (kind <= 4) title += keywords[c][p % kKeywordsPerCategory];
            title += word(14);
            s.pageTitles.back().push_back(title);
            // Ids step by 37 from 600000000, so product 2 gets 600000074.
            s.pageIds.back().push_back(Number(600000000 + p * 37));
        }
        // Must run before CategoryDictionary::Open in the benchmark, which reads from this folder.
        CategoryDictionary::SetFolder(s.folder);
        return s;
    }();
    return shop;
}

void BM_ScoreAllPagesOfARun(benchmark::State& state) {
    Shop& shop = TheShop();
    if (CategoryDictionary::Open(shop.dictionary) != 1) state.SkipWithError("dictionary did not open");
    size_t assigned = 0;
    for (auto _ : state) {
        // One run: the categoriser, with its per-run dictionary answers, is made anew.
        ItemCategorizer categorizer(
            [&](const std::u16string& key) { return CategoryDictionary::Lookup(shop.dictionary, key); });
        // Reset inside the loop, so the assigned counter reports the last run only.
        assigned = 0;
        for (size_t page = 0; page < shop.pageTitles.size(); ++page) {
            PagePlan plan = categorizer.PlanPage(shop.pageTitles[page], shop.pageIds[page], shop.categoryIds,
                                                 shop.categoryNames);
            // Counts the entries the plan lists, direct and pending together.
            assigned += plan.direct.size() + plan.pending.size();
            benchmark::DoNotOptimize(plan);
        }
    }
    CategoryDictionary::Close(shop.dictionary);
    state.counters["pairs"] = double(kProducts) * kCategories;
    state.counters["assigned"] = double(assigned);
    // kIsIterationInvariantRate multiplies the 2,000,000 pairs by the iteration count and divides
    // by elapsed time, giving pairs scored per second.
    state.counters["pairs_per_s"] = benchmark::Counter(double(kProducts) * kCategories,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScoreAllPagesOfARun)->Unit(benchmark::kMillisecond);

}  // namespace

// A hand-written main, so that the database folder can be removed after Shutdown, once no
// benchmark uses the static shop any more.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!TheShop().folder.empty()) std::filesystem::remove_all(TheShop().folder);
    return 0;
}
