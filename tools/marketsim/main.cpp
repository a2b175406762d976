// marketsim: the simulated marketplace as a program, for demonstrations.
//   marketsim [--port N] [--edition 0|1] [--logged-in] [--latency-ms N]
// Serves the sample shop (standard edition 1 by default, support edition 0) on 127.0.0.1, each
// answer after N milliseconds (as a distant marketplace; 0 by default), until
// SIGINT or SIGTERM, then prints the shop's state. Clients reach it as their HTTP proxy;
// "http://marketsim.local/state" shows the state while it runs.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "marketsim/Marketplace.h"
#include "marketsim/SampleShop.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "marketsim/ShopSummary.h"

namespace {

bool ParseNumber(const char* text, long highest, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 && value <= highest;
}

int Usage() {
    std::fprintf(stderr, "usage: marketsim [--port N] [--edition 0|1] [--logged-in] [--latency-ms N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long port = 0, edition = 1, latencyMs = 0;
    bool loggedIn = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 65535, port)) return Usage();
        } else if (std::strcmp(argv[i], "--edition") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 1, edition)) return Usage();
        } else if (std::strcmp(argv[i], "--latency-ms") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 600000, latencyMs)) return Usage();
        } else if (std::strcmp(argv[i], "--logged-in") == 0) {
            loggedIn = true;
        } else {
            return Usage();
        }
    }

    // The server's threads inherit this mask, so the signals reach only sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    marketsim::Shop shop;
    shop.edition = static_cast<int>(edition);
    shop.loggedIn = loggedIn;
    marketsim::FillSampleShop(shop);

    marketsim::Server server;
    server.SetLatency(static_cast<int>(latencyMs));
    marketsim::InstallMarketplace(server, shop);
    server.Route("marketsim.local", "/state", [&shop](const marketsim::HttpRequest&) {
        auto lock = shop.Lock();
        return marketsim::HttpResponse::Text(marketsim::DescribeShop(shop), "text/plain; charset=utf-8");
    });
    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "marketsim: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(server.Port()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    auto lock = shop.Lock();
    std::printf("%s", marketsim::DescribeShop(shop).c_str());
    return 0;
}
