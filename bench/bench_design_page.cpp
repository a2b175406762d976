// Reading one design page the way the folder upload does: the module list, the layout and the
// content of every module. The page is the simulated service's, 1 MB with 200 modules.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DesignPage.h"
#include "DesignPageDocument.h"
#include "LayoutWriter.h"
#include "marketsim/DesignPages.h"
#include "marketsim/Shop.h"
#include "platform/text.h"

namespace {

constexpr int kModules = 200;
constexpr size_t kPageBytes = 1 << 20;

const std::u16string& Page() {
    static const std::u16string page = [] {
        marketsim::Shop shop;
        // Content large enough that the page reaches 1 MB; every third module is still empty.
        std::string block = u8"<div class=\"item\"><a href=\"http://item.example/123\"><img src=\"x.jpg\"></a><p>宝贝 描述</p></div>";
        int filled = 0;
        for (int i = 0; i < kModules; ++i) filled += (i % 5 != 4 && i % 3 != 0) ? 1 : 0;
        std::string content = "<div class=\"box\">";
        while (content.size() < kPageBytes / filled) content += block;
        content += "</div>";
        for (int i = 0; i < kModules; ++i) {
            marketsim::ShopModule module;
            module.section = i < 2 ? marketsim::ShopSection::Head : marketsim::ShopSection::Body;
            module.region = i % 4 == 3 ? "sub" : "main";
            module.prototypeId = i % 5 == 4 ? "6" : "3";
            if (i % 5 != 4 && i % 3 != 0) module.content = content;
            shop.AddModule(module);
        }
        return plat::text::Utf8ToUtf16(marketsim::DesignPageHtml(shop));
    }();
    return page;
}

// One read: module list, one parse, layout sections, and every module's content.
void BM_ReadDesignPage(benchmark::State& state) {
    const std::u16string& page = Page();
    size_t filled = 0;
    for (auto _ : state) {
        std::vector<PageModule> modules = ListPageModules(page);
        DesignPageDocument document(page);
        PageLayout layout;
        benchmark::DoNotOptimize(ReadLayoutSections(document, layout));
        filled = 0;
        for (const PageModule& module : modules) {
            std::u16string content;
            if (document.ReadModuleContent(module, content) == 1 && !content.empty()) ++filled;
        }
        if (modules.size() != kModules || layout.body.modules.empty()) state.SkipWithError("page not read");
    }
    state.counters["page_bytes"] = double(page.size());
    state.counters["filled_modules"] = double(filled);
}
BENCHMARK(BM_ReadDesignPage)->Unit(benchmark::kMillisecond);

// The parts of one read on their own.
void BM_ListPageModules(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ListPageModules(Page()));
}
BENCHMARK(BM_ListPageModules)->Unit(benchmark::kMillisecond);

void BM_ParsePage(benchmark::State& state) {
    for (auto _ : state) {
        DesignPageDocument document(Page());
        benchmark::DoNotOptimize(document.Empty());
    }
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

// What one module's content costs when the page is parsed for it alone.
void BM_ReadOneModuleParsingThePage(benchmark::State& state) {
    const std::u16string& page = Page();
    PageModule module = ListPageModules(page).back();
    for (auto _ : state) {
        std::u16string content;
        benchmark::DoNotOptimize(ReadModuleContent(page, module, content));
    }
}
BENCHMARK(BM_ReadOneModuleParsingThePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
