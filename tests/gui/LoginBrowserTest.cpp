// The library's login browser against the simulator's login pages, driven as the program drives
// it: ShowLogin, then IsLoggedIn polled until true, CloseLogin at exit. The pages are filled in and
// submitted by script, as a user would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "GuiPump.h"
#include "HttpClient.h"
#include "ScratchFolder.h"
#include "TaobaoLogin.h"
#include "http/HttpClient.h"
#include "marketsim/LoginPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/browser.h"
#include "platform/net.h"
#include "tessamo.h"

using gui_test::PumpUntil;

namespace {

std::string Http(const char* host, const std::string& pathAndQuery) {
    return std::string("http://") + host + pathAndQuery;
}

// The login and account addresses under the simulator's default host names, which the tests await
// when no configuration names other hosts.
const std::string kLoginPage = Http(marketsim::kLoginHost, marketsim::kLoginPath);
const std::string kAccountPage = Http(marketsim::kAccountHost, marketsim::kAccountPath);

class LoginBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.Made());
        // A test that writes config/gui_tests.ini under the scratch folder changes the host names
        // the library uses.
        setenv("XDG_CONFIG_HOME", files.PathOf("config").c_str(), 1);  // default host names
        ASSERT_TRUE(server.Start());
        marketsim::InstallLoginPages(server, shop);
        marketsim::PointProxyAt(server);
        // Both stores start empty, so a session left by an earlier test can neither skip the login
        // page nor make IsLoggedIn true.
        plat::net::cookies::Clear();
        plat::browser::ClearCookies();
        // The interface taken here is handed back with FreeTaobaoIf in TearDown, after its login
        // window is closed.
        taobao = GetTaobaoIf();
        ASSERT_NE(taobao, nullptr);
    }

    void TearDown() override {
        if (taobao) {
            taobao->CloseLogin();
            FreeTaobaoIf(taobao);
        }
        // Pumping until no top-level window is left keeps a closing window from counting in the
        // next test, where one test expects exactly one window.
        PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000);
        server.Stop();
        unsetenv("XDG_CONFIG_HOME");
    }

    // Pumps until the login window completed a top-level page at `address`.
    bool WaitForPage(const std::string& address) {
        // Each byte becomes one char16_t, which gives the right text only for ASCII addresses such
        // as these.
        const std::u16string wide(address.begin(), address.end());
        // Both must hold at once: a completed document at another address, such as a page passed
        // on the way, does not end the wait.
        return PumpUntil([&] { return login.DocumentCompleted() && login.DocumentUrl() == wide; });
    }

    // The program's timer: IsLoggedIn until it says yes.
    bool PollUntilLoggedIn() { return PumpUntil([&] { return taobao->IsLoggedIn(); }); }

    std::string Script(const std::string& script) {
        std::string result;
        // Once the library has closed its window a script returns this marker, so a poll of a
        // script result keeps waiting until its timeout instead of failing.
        if (!login.HasWindow()) return "<no window>";
        EXPECT_TRUE(login.Window()->RunScript(script, &result, gui_test::kPageTimeoutMs)) << result;
        return result;
    }

    // The trailing 'submitted' gives the script a string value for RunScript to return.
    void SubmitLoginForm(const std::string& name, const std::string& password) {
        Script("document.getElementById('TPL_username').value = '" + name + "';"
               "document.getElementById('TPL_password').value = '" + password + "';"
               "document.getElementById('J_Form').submit(); 'submitted'");
    }

    std::string SessionCookieOf(const marketsim::HttpRequest& request) {
        return request.Cookie(shop.sessionCookieName);
    }

    ScratchFolder files;
    marketsim::Server server;
    marketsim::Shop shop;
    TessamoIf* taobao = nullptr;
    TaobaoLogin& login = TaobaoLogin::Instance();
};

// ShowLogin answers 0 when the window is opened; the login page shows its address as the window
// title.
TEST_F(LoginBrowserTest, FormLoginClosesTheWindowAndEveryClientCarriesTheSession) {
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(login.HasWindow());
    EXPECT_TRUE(login.Window()->IsShown());
    ASSERT_TRUE(WaitForPage(kLoginPage));
    EXPECT_EQ(login.Window()->Title(), kLoginPage);
    EXPECT_FALSE(taobao->IsLoggedIn());
    EXPECT_TRUE(login.HasWindow());

    SubmitLoginForm(marketsim::kSellerName, marketsim::kSellerPassword);
    ASSERT_TRUE(PollUntilLoggedIn());
    // The library closes its window itself once it sees the login, without CloseLogin being
    // called.
    EXPECT_FALSE(login.HasWindow());
    EXPECT_TRUE(PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000));
    EXPECT_TRUE(taobao->IsLoggedIn()) << "the login stays until the next ShowLogin";

    // The account page answers only with the session; the browser got there with it.
    ASSERT_FALSE(server.RequestsTo(marketsim::kAccountHost, marketsim::kAccountPath).empty());
    EXPECT_EQ(SessionCookieOf(server.RequestsTo(marketsim::kAccountHost, marketsim::kAccountPath).back()),
              shop.sessionCookieValue);

    // No cookie was handed over, yet the library's and the program's requests carry the session.
    server.ClearRequests();
    // The library's client and the program's CHttpClient each reach the account page; both
    // requests must carry the session the browser received, with no cookie passed to either.
    HttpClient library;
    std::u16string libraryAnswer;
    EXPECT_EQ(library.SendRequest(1, u"http://i.taobao.com/my_taobao.htm", nullptr, false, libraryAnswer), 1);
    CHttpClient program("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)");
    std::string programAnswer;
    EXPECT_TRUE(program.Request("GET", kAccountPage.c_str(), nullptr, programAnswer, false));
    const auto requests = server.RequestsTo(marketsim::kAccountHost, marketsim::kAccountPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(SessionCookieOf(requests[0]), shop.sessionCookieValue);
    EXPECT_EQ(SessionCookieOf(requests[1]), shop.sessionCookieValue);
    // A request without the session would have been sent to the login page, so no login request
    // means both were accepted.
    EXPECT_TRUE(server.RequestsTo(marketsim::kLoginHost, marketsim::kLoginPath).empty())
        << "a request without the session is sent back to the login page";

    // Logging in again starts from a new window with the flag cleared.
    ASSERT_EQ(taobao->ShowLogin(), 0);
    EXPECT_TRUE(login.HasWindow());
    // The new window starts on the login page with the flag cleared, although the session cookie
    // from before is still in the store.
    EXPECT_FALSE(taobao->IsLoggedIn());
}

// The file gives the login host in mixed case while the pages and the awaited address use lower
// case, so the case of the configured name must not matter.
TEST_F(LoginBrowserTest, TheConfiguredHostsAreWhereTheLoginHappens) {
    files.Write("config/gui_tests.ini",
                "[hosts]\nlogin=Passport.Shop.Test\naccount=my.shop.test\nportal=home.shop.test\n");
    marketsim::LoginHosts hosts;
    hosts.login = "passport.shop.test";
    hosts.account = "my.shop.test";
    hosts.portal = "home.shop.test";
    marketsim::InstallLoginPages(server, shop, hosts);

    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(WaitForPage("http://passport.shop.test/member/login.jhtml"));
    SubmitLoginForm(marketsim::kSellerName, marketsim::kSellerPassword);
    ASSERT_TRUE(PollUntilLoggedIn());
    // The login is recognised on the configured account host, not on the default one.
    EXPECT_EQ(login.DocumentUrl(), u"http://my.shop.test/my_taobao.htm");
}

// A quick login lands on the portal with quicklogin=true rather than on the account page, and that
// landing must count as a login too.
TEST_F(LoginBrowserTest, QuickLoginLandingOnThePortalIsALogin) {
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(WaitForPage(kLoginPage));
    Script("document.getElementById('J_QuickLogin').click(); 'clicked'");
    ASSERT_TRUE(PollUntilLoggedIn());
    EXPECT_EQ(login.DocumentUrl(), u"http://www.taobao.com/?quicklogin=true");
    EXPECT_FALSE(login.HasWindow());
    // The session the browser got is in the process store for another host of the domain, where
    // the program's own requests would carry it.
    const std::string header = plat::net::cookies::HeaderFor(Http("wangpu.taobao.com", "/"));
    EXPECT_NE(header.find(shop.SessionCookie()), std::string::npos)
        << header;
}

// A seller sent to the safe check lands on an address whose redirect parameter contains the
// account page; that address alone must not count as logged in.
TEST_F(LoginBrowserTest, RedirectParameterNamingTheAccountPageIsNoLogin) {
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(WaitForPage(kLoginPage));
    SubmitLoginForm(marketsim::kCheckedSellerName, marketsim::kCheckedSellerPassword);
    const std::string check =
        Http(marketsim::kLoginHost, std::string(marketsim::kSafeCheckPath) + "?redirect=" + kAccountPage);
    ASSERT_TRUE(WaitForPage(check));
    // A bounded wait expected to time out: half a second in which IsLoggedIn must stay false.
    PumpUntil([&] { return taobao->IsLoggedIn(); }, 500);
    EXPECT_FALSE(taobao->IsLoggedIn());
    EXPECT_TRUE(login.HasWindow());

    // Passing the check does log in.
    Script("document.getElementById('checkCode').value = '" + std::string(marketsim::kSafeCheckCode) +
           "'; document.getElementById('J_CheckForm').submit(); 'submitted'");
    ASSERT_TRUE(PollUntilLoggedIn());
    EXPECT_EQ(login.DocumentUrl(), std::u16string(kAccountPage.begin(), kAccountPage.end()));
}

TEST_F(LoginBrowserTest, WrongPasswordStaysOnTheLoginPage) {
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(WaitForPage(kLoginPage));
    SubmitLoginForm(marketsim::kSellerName, "wrong");
    // The answer is the form again, with the complaint.
    ASSERT_TRUE(PumpUntil([&] {
        // Polled because the rejected form arrives as a new load; the script returns the marker
        // while no window exists.
        return Script("String(document.getElementById('J_Message') !== null)") == "true";
    }));
    EXPECT_EQ(login.DocumentUrl(), u"http://login.taobao.com/member/login.jhtml");
    // The login page shown again with its complaint must not count as a login.
    PumpUntil([&] { return taobao->IsLoggedIn(); }, 500);
    EXPECT_FALSE(taobao->IsLoggedIn());
    EXPECT_TRUE(login.HasWindow());
}

// A hidden window is reused: the same window is shown again and sent back to the login page, so
// the server sees the login page twice and only one top-level window exists.
TEST_F(LoginBrowserTest, ShowLoginAgainReusesTheWindowAndReturnsToTheLoginPage) {
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(WaitForPage(kLoginPage));
    plat::browser::Window* first = login.Window();
    Script("location.href = 'http://www.taobao.com/'; 'leaving'");
    ASSERT_TRUE(WaitForPage("http://www.taobao.com/"));
    first->Hide();

    ASSERT_EQ(taobao->ShowLogin(), 0);
    EXPECT_EQ(login.Window(), first);
    EXPECT_TRUE(first->IsShown());
    ASSERT_TRUE(WaitForPage(kLoginPage));
    EXPECT_EQ(gui_test::TopLevelWindowCount(), 1u);
    EXPECT_EQ(server.RequestsTo(marketsim::kLoginHost, marketsim::kLoginPath).size(), 2u);
}

// CloseLogin and the window's own close both end the window at once; a second CloseLogin finds
// nothing to close.
TEST_F(LoginBrowserTest, ClosingTheWindowEndsItAndTheNextShowLoginMakesANewOne) {
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(WaitForPage(kLoginPage));
    taobao->CloseLogin();
    EXPECT_FALSE(login.HasWindow());
    EXPECT_TRUE(PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000));
    taobao->CloseLogin();  // nothing left to close

    // The user's close button ends the window the same way.
    ASSERT_EQ(taobao->ShowLogin(), 0);
    ASSERT_TRUE(login.HasWindow());
    login.Window()->Close();
    EXPECT_FALSE(login.HasWindow());
    EXPECT_TRUE(PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000));

    // After either kind of close, ShowLogin makes a new window that loads the login page again.
    ASSERT_EQ(taobao->ShowLogin(), 0);
    EXPECT_TRUE(login.HasWindow());
    ASSERT_TRUE(WaitForPage(kLoginPage));
}

}  // namespace
