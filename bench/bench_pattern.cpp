// The product-table pattern over a 1 MB product-list page: the library's dialect (lower-cased
// copy, translated pattern) against PCRE2 matching the equivalent expression directly.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <string>
#include <vector>

#include "LowerCaseCopy.h"
#include "PatternDialect.h"
#include "platform/text.h"

namespace {

// The line below gives the same pattern in PCRE2 syntax: in this dialect \b stands where [ \t]
// does, and braces stand where a capture group does.
const char16_t kProductTable[] = uR"(<table\b*?>.*宝贝名称.*?<tbody\b+{.*}</table>)";
// The same in PCRE2 syntax, case folded by the engine.
const char16_t kDirectProductTable[] = uR"(<table[ \t]*?>.*宝贝名称.*?<tbody[ \t]+(.*)</table>)";

// A product-list page as the category host serves it: navigation tables, the product table with
// its "宝贝名称" header and rows up to about 1 MB, the category selector and a footer table.
const std::u16string& Page() {
    // Built once on first use; every benchmark in this file reads the same page.
    static const std::u16string page = [] {
        // The upper-case tags make the caseless matching do real work.
        std::u16string p = u"<HTML><HEAD><TITLE>宝贝归类</TITLE></HEAD><BODY>\r\n";
        for (int i = 0; i < 20; ++i) {
            // Twenty navigation tables, with the letters a to t in their links. Their attributes
            // keep them from matching "<table" followed only by blanks and ">".
            p += u"<TABLE class=\"nav\"><TR><TD><A href=\"/nav" + std::u16string(1, char16_t(u'a' + i)) +
                 u"\">导航 Link</A></TD></TR></TABLE>\r\n";
        }
        // The first bare table tag, so the match starts here. Its header cell is what the pattern
        // looks for before <tbody.
        p += u"<table>\r\n<thead><tr><th>选择</th><th>图片</th><th>宝贝名称</th><th>价格</th></tr></thead>\r\n"
             u"<tbody class=\"J_List\">\r\n";
        // The size is checked before each row, so the last row carries the page past 1,000,000
        // units.
        for (int row = 0; p.size() < 1000000; ++row) {
            // The row number's digits overwrite the tail of "3000000000", so row 42 gives
            // 3000000042.
            std::u16string id = u"3" + std::u16string(u"000000000");
            std::u16string digits;
            // The digits.empty() test makes row 0 yield "0" rather than nothing.
            for (int n = row; n > 0 || digits.empty(); n /= 10) digits.insert(digits.begin(), char16_t(u'0' + n % 10));
            id.replace(id.size() - digits.size(), digits.size(), digits);
            p += u"<tr class=\"Row\">\r\n  <td><INPUT type=\"checkbox\" name=\"productId\" value=\"" + id +
                 u"\"></td>\r\n  <td><img src=\"http://img.example/" + id + u".jpg\"></td>\r\n"
                 u"  <td><a href=\"/item.htm?id=" + id + u"\" target=\"_blank\">夏季新款 Cotton T-Shirt 男装 " +
                 digits + u"</a></td>\r\n  <td>¥ 59.00</td>\r\n</tr>\r\n";
        }
        // The capture is greedy and caseless, so it runs to the last closing table tag, the
        // footer's. The group therefore also takes in the selector and the footer cells.
        p += u"</tbody>\r\n</table>\r\n<select name=\"cat\"><option value=\"0\">未分类宝贝</option>"
             u"<option value=\"11\">T恤</option></select>\r\n"
             u"<TABLE class=\"foot\"><TR><TD>© footer</TD></TR></TABLE></BODY></HTML>";
        return p;
    }();
    return page;
}

void BM_CollectGroups_ProductTable(benchmark::State& state) {
    const std::u16string& page = Page();
    size_t length = 0;
    for (auto _ : state) {
        std::vector<std::u16string> groups;
        // The first collected group is the captured table body, and its length is reported.
        if (!CollectGroups(page, kProductTable, groups, false)) state.SkipWithError("no match");
        length = groups.empty() ? 0 : groups[0].size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["page_units"] = double(page.size());
    state.counters["group_units"] = double(length);
    // Each UTF-16 unit counts as two bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size() * sizeof(char16_t)));
}
BENCHMARK(BM_CollectGroups_ProductTable)->Unit(benchmark::kMillisecond);

// Shared by the JIT and interpreter benchmarks. Compilation and setup happen once, outside the
// timed loop.
void DirectMatch(benchmark::State& state, bool jit) {
    const std::u16string& page = Page();
    const std::u16string expression = kDirectProductTable;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // With 16-bit code units, the length is given in units, not bytes.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                     PCRE2_CASELESS | PCRE2_DOTALL, &error, &offset, nullptr);
    if (!code) {
        state.SkipWithError("expression does not compile");
        return;
    }
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    // A JIT stack growing from 32 KiB to 16 MiB, handed to every match through the context.
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 16 * 1024 * 1024, nullptr);
    pcre2_jit_stack_assign(context, nullptr, stack);
    // Without JIT compilation, the PCRE2_NO_JIT option at match time keeps the matcher on the
    // interpreter.
    if (jit) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    size_t length = 0;
    for (auto _ : state) {
        int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), 0, jit ? 0 : PCRE2_NO_JIT,
                             data, context);
        // rc is one more than the highest group set. Anything below 2 means there was no match, or
        // group 1 was not captured.
        if (rc < 2) {
            state.SkipWithError("no match");
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // ovector[2] and ovector[3] are group 1's start and end offsets, in code units.
        std::u16string group = page.substr(ovector[2], ovector[3] - ovector[2]);  // as the dialect hands it out
        length = group.size();
        benchmark::DoNotOptimize(group);
    }
    state.counters["group_units"] = double(length);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size() * sizeof(char16_t)));
    // Reached also after the early break, so every PCRE2 object is freed.
    pcre2_match_data_free(data);
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(context);
    pcre2_code_free(code);
}

void BM_DirectPcre2Jit_ProductTable(benchmark::State& state) { DirectMatch(state, true); }
BENCHMARK(BM_DirectPcre2Jit_ProductTable)->Unit(benchmark::kMillisecond);

void BM_DirectPcre2Interpreter_ProductTable(benchmark::State& state) { DirectMatch(state, false); }
BENCHMARK(BM_DirectPcre2Interpreter_ProductTable)->Unit(benchmark::kMillisecond);

// The share of the dialect's time that goes to the lower-cased copy of the page, and what the
// platform's unit-by-unit lower-casing would cost instead.
void BM_LowerCaseCopy_Page(benchmark::State& state) {
    const std::u16string& page = Page();
    for (auto _ : state) {
        // The copy is built afresh each iteration, so allocation and conversion of the whole page
        // are both timed.
        LowerCaseCopy lowered(page);
        benchmark::DoNotOptimize(lowered.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size() * sizeof(char16_t)));
}
BENCHMARK(BM_LowerCaseCopy_Page)->Unit(benchmark::kMillisecond);

void BM_LowerUnits_Page(benchmark::State& state) {
    const std::u16string& page = Page();
    for (auto _ : state) {
        // Returns a new string each iteration, for comparison with LowerCaseCopy above.
        std::u16string lowered = plat::text::LowerUnits(page);
        benchmark::DoNotOptimize(lowered);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size() * sizeof(char16_t)));
}
BENCHMARK(BM_LowerUnits_Page)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
