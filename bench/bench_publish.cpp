// One whole publish against the simulated marketplace on loopback: a package with 60 main page
// pictures and 20 categories (one picture each), every area ticked, on a support-edition shop (the
// program uploads and rewrites everything itself). Each run first deletes what the run before it
// uploaded, as a seller's repeated publishes do. Reports the time of a publish and the requests it
// sends; the requests grow by a fixed number per picture, whatever the package's size. Also reports
// the connections a publish opens, and runs once more with every connection going through TLS (a
// TLS front before the simulator, as the process's https proxy), where each new connection costs a
// handshake.
//
// This program's narrow literals are GBK bytes, as the program's are.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPackage.h"
#include "TlsFront.h"
#include "marketsim/Marketplace.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/net.h"
#include "platform/text.h"
#include "publisher/Upload.h"
#include "tessamo.h"

namespace {

using bench_package::WritePackage;

class NoLog : public ILogSink {
public:
    void AddLog(const std::string&) override { ++lines; }
    long lines = 0;
};


// A self-signed certificate for 127.0.0.1, made by the openssl program.
bool WriteCertificate(const std::string& folder) {
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -days 2 -keyout '" + folder + "/key.pem' -out '" +
                             folder + "/cert.pem' >/dev/null 2>&1";
    return std::system(make.c_str()) == 0;
}

// Sends the process's requests through a TLS front before the simulator, trusting its certificate.
bool ThroughTls(bench_support::TlsFront& front, const marketsim::Server& server, const std::string& folder) {
    if (!WriteCertificate(folder) || !front.Start(folder + "/cert.pem", folder + "/key.pem", server.Port()))
        return false;
    setenv("http_proxy", front.ProxyUrl().c_str(), 1);
    setenv("HTTP_PROXY", front.ProxyUrl().c_str(), 1);
    setenv("SSL_CERT_FILE", (folder + "/cert.pem").c_str(), 1);
    return true;
}

void BM_PublishTemplate(benchmark::State& state) {
    char pattern[] = "/tmp/ornavel-bench-publish-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string scratch = pattern;
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    if (!WritePackage(scratch + "/tpl")) {
        state.SkipWithError("ImageMagick's convert did not draw the picture");
        std::filesystem::remove_all(scratch);
        return;
    }

    marketsim::Shop shop;
    shop.loggedIn = true;
    shop.edition = 0;
    for (const char* prototype : {"2", "3", "3"}) {
        marketsim::ShopModule module;
        module.prototypeId = prototype;
        module.section = prototype[0] == '2' ? marketsim::ShopSection::Head : marketsim::ShopSection::Body;
        shop.AddModule(module);
    }
    shop.modules.back().region = "sub";
    marketsim::Server server;
    marketsim::InstallMarketplace(server, shop);
    if (!server.Start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    marketsim::PointProxyAt(server);
    bench_support::TlsFront front;
    if (state.range(0) == 1 && !ThroughTls(front, server, scratch)) {
        state.SkipWithError("no TLS front (openssl could not make a certificate)");
        server.Stop();
        std::filesystem::remove_all(scratch);
        return;
    }
    plat::net::cookies::Clear();
    plat::net::cookies::Add("wangpu.taobao.com",
                            shop.sessionCookieName + "=" + shop.sessionCookieValue + "; domain=.taobao.com; path=/");

    TessamoIf* library = GetTaobaoIf();
    NoLog log;
    CUpLoad upload(library, &log, nullptr);
    double requests = 0;
    double uploads = 0;
    double connections = 0;
    for (auto _ : state) {
        server.ClearRequests();
        const size_t connectionsBefore = server.ConnectionsAccepted();
        if (upload.UploadTemplate(scratch + "/tpl", true, true, true, true) != 1) state.SkipWithError("publish failed");
        requests += double(server.Requests().size());
        uploads += double(server.RequestsTo("*", "/picture/uploadForActiveX.htm").size());
        connections += double(server.ConnectionsAccepted() - connectionsBefore);
        server.ClearRequests();  // the recorded bodies are not part of what is measured
    }
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["pictures"] = benchmark::Counter(uploads, benchmark::Counter::kAvgIterations);
    state.counters["connections"] = benchmark::Counter(connections, benchmark::Counter::kAvgIterations);
    front.Stop();
    server.Stop();
    unsetenv("SSL_CERT_FILE");
    FreeTaobaoIf(library);
    std::filesystem::remove_all(scratch);
}

// Argument: 0 plain connections, 1 every connection through TLS.
BENCHMARK(BM_PublishTemplate)->ArgName("tls")->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
