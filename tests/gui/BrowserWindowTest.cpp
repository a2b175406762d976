// The platform's browser window against the simulator: loads go through the http_proxy variable,
// completed documents report their address after the cookies reached the process store, failed
// loads never complete their own address, script dialogs stay silent, and closing is observable.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiPump.h"
#include "marketsim/Server.h"
#include "platform/browser.h"
#include "platform/net.h"

using marketsim::HttpRequest;
using marketsim::HttpResponse;
using plat::browser::Window;

namespace {

const char kHost[] = "pages.example.test";

struct Completion {
    std::string address;
    bool topFrame = false;
    std::string storeCookies;   // what the process store would send to the page, at that moment
};

class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        marketsim::PointProxyAt(server);
        plat::net::cookies::Clear();
        plat::browser::ClearCookies();
    }

    void TearDown() override {
        window.reset();
        gui_test::PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000);
        server.Stop();
    }

    void Open() {
        plat::browser::Events events;
        events.downloadComplete = [this] { ++downloads; };
        events.documentComplete = [this](const std::string& address, bool topFrame) {
            completions.push_back({address, topFrame,
                                   plat::net::cookies::HeaderFor("http://" + std::string(kHost) + "/")});
        };
        events.destroyed = [this] { ++destroyedEvents; };
        window = Window::Create("about:blank", nullptr, std::move(events));
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->HasWebView());
        window->SetSilent(true);
        window->Show();
    }

    bool WaitForCompletion(const std::string& address) {
        return gui_test::PumpUntil([&] {
            for (const Completion& c : completions)
                if (c.address == address) return true;
            return false;
        });
    }

    std::string Script(const std::string& script) {
        std::string result;
        EXPECT_TRUE(window->RunScript(script, &result, gui_test::kPageTimeoutMs)) << result;
        return result;
    }

    marketsim::Server server;
    std::unique_ptr<Window> window;
    std::vector<Completion> completions;
    int downloads = 0;
    int destroyedEvents = 0;
};

TEST_F(BrowserWindowTest, CompletedDocumentFindsTheBrowserCookiesInTheProcessStore) {
    server.Route(kHost, "/start", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::Redirect(std::string("http://") + kHost + "/page?x=1");
        r.SetCookie("session=s3cr3t; Path=/; HttpOnly");
        return r;
    });
    server.Route(kHost, "/page", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::Text("<html><head><title>t</title></head><body>page</body></html>");
        r.SetCookie("visible=v1; Path=/");
        return r;
    });
    Open();
    const std::string target = std::string("http://") + kHost + "/page?x=1";
    ASSERT_TRUE(window->Navigate(std::string("http://") + kHost + "/start"));
    ASSERT_TRUE(WaitForCompletion(target));

    // The host name resolves nowhere: the page came through the simulator as proxy.
    ASSERT_EQ(server.RequestsTo(kHost, "/page").size(), 1u);
    EXPECT_EQ(server.RequestsTo(kHost, "/page")[0].Cookie("session"), "s3cr3t");

    const Completion& done = completions.back();
    EXPECT_EQ(done.address, target);
    EXPECT_TRUE(done.topFrame);
    // Both cookies, the script-hidden one too, were in the store when the event fired.
    EXPECT_NE(done.storeCookies.find("session=s3cr3t"), std::string::npos) << done.storeCookies;
    EXPECT_NE(done.storeCookies.find("visible=v1"), std::string::npos) << done.storeCookies;

    EXPECT_EQ(window->DocumentUrl(), target);
    EXPECT_EQ(window->LocationUrl(), target);
    EXPECT_EQ(window->DocumentCookie(), "visible=v1");  // as document.cookie shows it
    EXPECT_GE(downloads, 1);

    // A request of the process's own HTTP layer now carries the browser's session.
    plat::net::Session session("test agent");
    auto connection = session.Connect(kHost, 0, false);
    auto request = connection->OpenRequest("GET", "/after", 0);
    ASSERT_TRUE(request->Send());
    ASSERT_EQ(server.RequestsTo(kHost, "/after").size(), 1u);
    EXPECT_EQ(server.RequestsTo(kHost, "/after")[0].Cookie("session"), "s3cr3t");
}

// The bridge carries only what changed in the browser: a cookie the process's own requests renewed
// keeps its new value while the browser still holds the old one, and a cookie the browser deleted
// leaves the store too.
TEST_F(BrowserWindowTest, CookieBridgeCarriesBrowserChangesAndDeletionsOnly) {
    const auto page = [](const std::vector<std::string>& setCookies) {
        return [setCookies](const HttpRequest&) {
            HttpResponse r = HttpResponse::Text("<html><head><title>t</title></head><body>page</body></html>");
            for (const std::string& cookie : setCookies) r.SetCookie(cookie);
            return r;
        };
    };
    server.Route(kHost, "/login", page({"session=old; Path=/", "gone=1; Path=/"}));
    server.Route(kHost, "/plain", page({}));
    server.Route(kHost, "/renew", page({"session=renewed; Path=/"}));
    server.Route(kHost, "/logout", page({"gone=; Path=/; Max-Age=0"}));
    server.Route(kHost, "/change", page({"session=changed; Path=/"}));
    const std::string root = std::string("http://") + kHost;
    Open();
    const auto visit = [&](const std::string& path) {
        completions.clear();
        ASSERT_TRUE(window->Navigate(root + path));
        ASSERT_TRUE(WaitForCompletion(root + path)) << path;
    };

    visit("/login");
    EXPECT_EQ(plat::net::cookies::HeaderFor(root + "/"), "gone=1; session=old");

    // The marketplace renews the session through the process's own HTTP layer.
    plat::net::Session session("test agent");
    auto connection = session.Connect(kHost, 0, false);
    auto request = connection->OpenRequest("GET", "/renew", plat::net::kFlagKeepConnection);
    ASSERT_TRUE(request->Send()) << request->LastErrorText();
    ASSERT_EQ(plat::net::cookies::HeaderFor(root + "/"), "gone=1; session=renewed");

    visit("/plain");
    EXPECT_EQ(plat::net::cookies::HeaderFor(root + "/"), "gone=1; session=renewed")
        << "the browser's older value came back";
    EXPECT_EQ(server.RequestsTo(kHost, "/plain").back().Cookie("session"), "old") << "the browser kept its own";

    visit("/logout");
    EXPECT_EQ(plat::net::cookies::HeaderFor(root + "/"), "session=renewed") << "deleted in the browser";
    for (const std::string& line : plat::net::cookies::All())
        EXPECT_EQ(line.find("\tgone\t"), std::string::npos) << line;

    visit("/change");
    EXPECT_EQ(plat::net::cookies::HeaderFor(root + "/"), "session=changed");
}

TEST_F(BrowserWindowTest, FailedLoadNeverCompletesItsOwnAddress) {
    Open();
    // The proxy stops answering: every load fails to connect.
    server.Stop();
    const std::string target = std::string("http://") + kHost + "/unreachable";
    ASSERT_TRUE(window->Navigate(target));
    ASSERT_TRUE(WaitForCompletion("about:blank"));
    gui_test::PumpFor(300);
    for (const Completion& c : completions) EXPECT_NE(c.address, target);
    EXPECT_GE(downloads, 1);
}

TEST_F(BrowserWindowTest, SilentWindowAnswersScriptDialogsWithoutShowingThem) {
    server.Route(kHost, "/dialogs", [](const HttpRequest&) {
        return HttpResponse::Text(
            "<html><body><script>alert('a');"
            "document.title = 'confirm=' + confirm('c') + ' prompt=' + prompt('p', 'x');"
            "</script></body></html>");
    });
    Open();
    const std::string target = std::string("http://") + kHost + "/dialogs";
    ASSERT_TRUE(window->Navigate(target));
    // A dialog waiting for the user would hold the page's script, and the load, until the timeout.
    ASSERT_TRUE(WaitForCompletion(target));
    EXPECT_EQ(Script("document.title"), "confirm=false prompt=null");
}

TEST_F(BrowserWindowTest, ClosingEndsTheWindowOnceAndDestroyingItSilently) {
    Open();
    window->Close();
    EXPECT_FALSE(window->Exists());
    EXPECT_FALSE(window->Navigate("http://pages.example.test/"));
    EXPECT_EQ(destroyedEvents, 1);
    EXPECT_TRUE(gui_test::PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000));
    window->Destroy();
    EXPECT_EQ(destroyedEvents, 1);

    Open();
    EXPECT_TRUE(window->Exists());
    window.reset();  // the owner letting go: the window goes, without an event
    EXPECT_EQ(destroyedEvents, 1);
    EXPECT_TRUE(gui_test::PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000));
}

}  // namespace
