// Streamed file posts of the program's HTTP client: a 200 MB file must cost no more memory than a
// 1 MB one. The simulator runs in a child process so that the bodies it receives do not count in
// this process's peak resident size.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "http/HttpClient.h"
#include "marketsim/Server.h"

namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)";
const char kUploadUrl[] = "http://tadget.shop.example/upload";

std::string g_folder;

// kB of a "VmHWM:"/"VmRSS:" line of /proc/self/status.
double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + strlen(field)) / 1024.0;
    return -1;
}

// Lets the next peak be measured on its own (Linux: "5" resets the peak resident size).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string MakeFile(size_t megabytes) {
    const std::string path = g_folder + "/" + std::to_string(megabytes) + "MB.bin";
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 + (i >> 9));
    for (size_t i = 0; i < megabytes; ++i)
        out.write(block.data(), std::streamsize(block.size()));
    return path;
}

void BM_PostFile(benchmark::State& state) {
    const size_t megabytes = size_t(state.range(0));
    const std::string path = MakeFile(megabytes);
    const std::string head = "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a\"\r\n\r\n";
    const std::string tail = "\r\n--B--\r\n";
    CHttpClient client(kAgent);
    client.SetHeaders(nullptr, "multipart/form-data; boundary=B", nullptr);

    const double rssBefore = StatusMegabytes("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        std::string answer;
        if (!client.PostFile(path.c_str(), kUploadUrl, head.c_str(), tail.c_str(), answer) ||
            answer != "received")
            state.SkipWithError("post failed");
    }
    state.counters["rss_before_MB"] = rssBefore;
    state.counters["peak_rss_MB"] = StatusMegabytes("VmHWM:");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
    std::filesystem::remove(path);
}

// 1 MB first: its peak is the reference for the 200 MB post.
BENCHMARK(BM_PostFile)->Arg(1)->Arg(200)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs the simulator until the parent closes `control`; writes its port to `report`.
[[noreturn]] void RunServerChild(int report, int control) {
    marketsim::Server server;
    server.Route("*", "/upload", [&server](const marketsim::HttpRequest& request) {
        // Bodies are not kept: the child would otherwise hold every upload.
        server.ClearRequests();
        return marketsim::HttpResponse::Text(request.body.empty() ? "empty" : "received");
    });
    unsigned port = server.Start() ? server.Port() : 0;
    if (write(report, &port, sizeof port) != sizeof port)
        _exit(1);
    char byte;
    while (read(control, &byte, 1) > 0) {
    }
    server.Stop();
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // Fork before any thread exists.
    int report[2], control[2];
    if (pipe(report) != 0 || pipe(control) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(control[1]);
        RunServerChild(report[1], control[0]);
    }
    close(report[1]);
    close(control[0]);
    unsigned port = 0;
    if (child < 0 || read(report[0], &port, sizeof port) != sizeof port || port == 0) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port);
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("HTTP_PROXY", proxy.c_str(), 1);

    char pattern[] = "/tmp/ornavel-bench-post-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_folder = pattern;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::filesystem::remove_all(g_folder);
    close(control[1]);  // the child stops its server and exits
    waitpid(child, nullptr, 0);
    return 0;
}
