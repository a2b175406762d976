// marketsim: the simulated marketplace as a program, for demonstrations.
//   marketsim [--port N]
// Serves a sample shop on 127.0.0.1 until SIGINT or SIGTERM.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace {

bool ParsePort(const char* text, uint16_t& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: marketsim [--port N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            if (!ParsePort(argv[++i], port)) return Usage();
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
    marketsim::Server server;
    if (!server.Start(port)) {
        std::fprintf(stderr, "marketsim: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port), std::strerror(errno));
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%u\n", unsigned(server.Port()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
