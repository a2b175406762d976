// publish-demo: one publish of a template package from the command line, for demonstrations
// against the marketplace simulator. It is not part of the product: it stands in for the main
// window (which logs in through the library's login browser and runs the publish on a worker
// thread), so that the whole road from the package to the shop can be shown without a display.
//
//   publish-demo --proxy http://127.0.0.1:N --template <folder>
//                [--main] [--categories] [--sign] [--left] [--user NAME --password WORD]
//
// Without any of the four area flags every area is published. The seller logs in by posting the
// login form, as the login browser would, so the session cookie lands in the process cookie store
// that the publisher and the library share. Log lines are time-stamped as in the main window.
// Exit status 0 when the publish ran to its end, 1 when it stopped or the login failed, 2 for
// bad arguments.
//
// This file's narrow literals are GBK (the program's code page); the terminal gets UTF-8.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "marketsim/LoginPages.h"
#include "platform/messages.h"
#include "platform/net.h"
#include "platform/text.h"
#include "publisher/Endpoints.h"
#include "publisher/LogSink.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"
#include "tessamo.h"

namespace {

// Time-stamped lines on standard output, from any thread.
class TerminalLog : public ILogSink {
public:
    void AddLog(const std::string& line) override {
        char stamp[64];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%y-%m-%d  %H:%M:%S : ", &local);
        std::lock_guard<std::mutex> lock(m_mutex);
        std::printf("%s%s\n", stamp, plat::text::AnsiToUtf8(line).c_str());
        std::fflush(stdout);
    }

private:
    std::mutex m_mutex;
};

struct Options {
    std::string proxy;
    std::string templateFolder;  // ANSI
    bool mainPage = false, categories = false, shopSign = false, leftArea = false;
    std::string user = marketsim::kSellerName;
    std::string password = marketsim::kSellerPassword;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: publish-demo --proxy http://127.0.0.1:N --template <folder>\n"
                 "                    [--main] [--categories] [--sign] [--left] [--user NAME --password WORD]\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--proxy" && hasValue) options.proxy = argv[++i];
        else if (arg == "--template" && hasValue) options.templateFolder = plat::text::Utf8ToAnsi(argv[++i]);
        else if (arg == "--user" && hasValue) options.user = argv[++i];
        else if (arg == "--password" && hasValue) options.password = argv[++i];
        else if (arg == "--main") options.mainPage = true;
        else if (arg == "--categories") options.categories = true;
        else if (arg == "--sign") options.shopSign = true;
        else if (arg == "--left") options.leftArea = true;
        else return false;
    }
    if (options.proxy.empty() || options.templateFolder.empty()) return false;
    while (options.templateFolder.size() > 1 && options.templateFolder.back() == '/') options.templateFolder.pop_back();
    if (!options.mainPage && !options.categories && !options.shopSign && !options.leftArea)
        options.mainPage = options.categories = options.shopSign = options.leftArea = true;
    return true;
}

void PointProxyAt(const std::string& proxy) {
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("HTTP_PROXY", proxy.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
}

// Posts the login form as the login browser would; the answer's cookies go into the process store.
// True when the marketplace led on to the account page, as it does after a good login.
bool LogIn(const Options& options, ILogSink& log) {
    plat::net::Session session(CUpLoad::kUserAgent);
    std::unique_ptr<plat::net::Connection> connection = session.Connect(app_endpoints::LoginHost(), 80, false);
    std::unique_ptr<plat::net::Request> request =
        connection->OpenRequest("POST", marketsim::kLoginPath, plat::net::kFlagReload | plat::net::kFlagKeepConnection);
    const std::string body = "TPL_username=" + UrlEncode(options.user) + "&TPL_password=" + UrlEncode(options.password);
    const std::string headers = "Content-Type: application/x-www-form-urlencoded\r\nReferer: http://" +
                                app_endpoints::LoginHost() + marketsim::kLoginPath;
    if (!request->Send(headers, body.data(), body.size())) {
        log.AddLog("login request failed: " + request->LastErrorText());
        return false;
    }
    const std::string accountPage = "http://" + app_endpoints::AccountHost() + marketsim::kAccountPath;
    return request->StatusCode() == 200 && request->EffectiveUrl().rfind(accountPage, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return Usage();
    // Before the first session is made: sessions take the proxy from the environment.
    PointProxyAt(options.proxy);

    TerminalLog log;
    log.AddLog("登录 " + options.user + " (" + app_endpoints::LoginHost() + ")");
    if (!LogIn(options, log)) {
        log.AddLog("登录失败");
        return 1;
    }
    log.AddLog("登录成功");

    // The main window's part: it receives the end notice and the categorisation progress on the
    // thread that delivers messages, while the publish runs on a worker.
    std::string shopFront;
    plat::messages::Handle window = plat::messages::Register([&](unsigned message, uintptr_t wParam, intptr_t) {
        if (message == WM_OPEN_SHOP_PAGE) {
            std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(wParam));
            shopFront = *address;
        } else if (message == WM_CATEGORIZE_PROGRESS) {
            log.AddLog("正在分类...");
        }
    });
    TessamoIf* library = GetTaobaoIf();
    library->SetNotifyWindow(window);
    CUpLoad upload(library, &log, window);

    std::atomic<bool> finished{false};
    int result = 0;
    std::thread worker([&] {
        result = upload.UploadTemplate(options.templateFolder, options.mainPage, options.categories, options.shopSign,
                                       options.leftArea);
        finished = true;
    });
    while (!finished) {
        plat::messages::DeliverPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    plat::messages::DeliverPending();
    plat::messages::Unregister(window);

    log.AddLog(result ? "模板发布成功" : "模板发布失败");
    if (!shopFront.empty())
        std::printf("shop front: %s (the main window would open it in the browser)\n",
                    plat::text::AnsiToUtf8(shopFront).c_str());
    FreeTaobaoIf(library);
    return result ? 0 : 1;
}
