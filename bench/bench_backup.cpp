// The backup before a publish, and a restore from it, against the simulated marketplace on
// loopback: the shop is the one a publish of a package with 60 main page pictures and 20
// categories (one picture each) leaves, with 200 items in those categories. Reports the time of a
// backup and of a restore and the requests each sends (compare bench_publish for the publish).
//
// This program's narrow literals are GBK bytes, as the program's are.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchPackage.h"
#include "backup/ShopBackup.h"
#include "backup/ShopRestore.h"
#include "marketsim/Marketplace.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/net.h"
#include "platform/text.h"
#include "publisher/Upload.h"
#include "tessamo.h"

namespace {

using bench_package::WritePackage;
constexpr int kItems = 200;

class NoLog : public ILogSink {
public:
    void AddLog(const std::string&) override {}
};


// A decorated shop on a running simulator, and a publisher logged in to it.
struct DecoratedShop {
    std::string scratch;
    marketsim::Shop shop;
    marketsim::Server server;
    TessamoIf* library = nullptr;
    NoLog log;
    std::unique_ptr<CUpLoad> upload;

    bool Start() {
        char pattern[] = "/tmp/ornavel-bench-backup-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        scratch = pattern;
        setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
        if (!WritePackage(scratch + "/tpl")) return false;
        shop.loggedIn = true;
        shop.edition = 0;
        for (const char* prototype : {"2", "3", "3"}) {
            marketsim::ShopModule module;
            module.prototypeId = prototype;
            module.section = prototype[0] == '2' ? marketsim::ShopSection::Head : marketsim::ShopSection::Body;
            shop.AddModule(module);
        }
        shop.modules.back().region = "sub";
        for (int i = 0; i < kItems; ++i) shop.AddProduct("", "item " + std::to_string(i));
        marketsim::InstallMarketplace(server, shop);
        if (!server.Start()) return false;
        marketsim::PointProxyAt(server);
        plat::net::cookies::Clear();
        plat::net::cookies::Add("wangpu.taobao.com",
                                shop.sessionCookieName + "=" + shop.sessionCookieValue + "; domain=.taobao.com; path=/");
        library = GetTaobaoIf();
        upload = std::make_unique<CUpLoad>(library, &log, nullptr);
        if (upload->UploadTemplate(scratch + "/tpl", true, true, false, true) != 1) return false;
        auto lock = shop.Lock();
        for (int i = 0; i < kItems; ++i) {
            const marketsim::ShopCategory& category = shop.categories[i % shop.categories.size()];
            shop.AssignCategory(shop.products[i].id, category.id);
        }
        return true;
    }

    ~DecoratedShop() {
        server.Stop();
        if (library) FreeTaobaoIf(library);
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
    }
};

void BM_BackUpAndRestore(benchmark::State& state) {
    DecoratedShop decorated;
    if (!decorated.Start()) {
        state.SkipWithError("the decorated shop could not be prepared");
        return;
    }
    const bool restore = state.range(0) == 1;
    std::string folder, error;
    if (restore && !BackUpShop(*decorated.upload, decorated.scratch + "/backups", folder, error)) {
        state.SkipWithError("backup failed");
        return;
    }
    double requests = 0;
    for (auto _ : state) {
        decorated.server.ClearRequests();
        const bool done = restore ? RestoreShop(*decorated.upload, folder, decorated.log, error)
                                  : BackUpShop(*decorated.upload, decorated.scratch + "/backups", folder, error);
        if (!done) state.SkipWithError(error.c_str());
        requests += double(decorated.server.Requests().size());
    }
    decorated.server.ClearRequests();
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.SetLabel(restore ? "restore" : "backup");
}

BENCHMARK(BM_BackUpAndRestore)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
