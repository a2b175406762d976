// The simulator's login pages on the wire: which answers log the shop in, where they redirect, and
// the session cookie they set (or do not set).
#include <gtest/gtest.h>

#include <string>

#include "RawClient.h"
#include "marketsim/LoginPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

using marketsim_test::RawAnswer;
using marketsim_test::RawClient;

namespace {

// Each test starts the server and then installs the login handlers on it. All tests share one
// Shop, whose loggedIn and rememberedLogin flags are set before a request and read after it.
class LoginPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        marketsim::InstallLoginPages(server, shop);
    }

    RawAnswer Exchange(const std::string& method, const std::string& url, const std::string& body = "",
                       const std::string& cookie = "") {
        const std::string host = url.substr(7, url.find('/', 7) - 7);
        std::string request = method + " " + url + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
        if (method == "POST")
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        request += "Connection: close\r\n\r\n" + body;
        RawClient client(server.Port());
        EXPECT_TRUE(client.Send(request));
        return client.ReadAnswer();
    }

    // The exact Set-Cookie value expected for the session: the shop's cookie with a leading-dot
    // domain covering the marketplace's subdomains, path "/" and HttpOnly, so page scripts cannot
    // read it.
    std::string SessionSetCookie() const {
        return shop.SessionCookie() +
               "; Domain=.taobao.com; Path=/; HttpOnly";
    }

    marketsim::Server server;
    marketsim::Shop shop;
};

const char kLogin[] = "http://login.taobao.com/member/login.jhtml";
const char kAccount[] = "http://i.taobao.com/my_taobao.htm";

// The page must declare GBK both in the Content-Type header and inside the HTML, carry the
// username field, and set no cookie, because showing the form logs nobody in.
TEST_F(LoginPagesTest, LoginFormInGbk) {
    const RawAnswer page = Exchange("GET", kLogin);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=GBK");
    EXPECT_NE(page.body.find("charset=gbk"), std::string::npos);
    EXPECT_NE(page.body.find("name=\"TPL_username\""), std::string::npos);
    EXPECT_NE(page.body.find("\xBB\xE1\xD4\xB1\xB5\xC7\xC2\xBC"), std::string::npos);  // "member login"
    EXPECT_TRUE(page.HeaderValues("Set-Cookie").empty());
}

// One row of the table below: the request to send, the expected redirect target, whether the shop
// ends up logged in, and the text printed when the row fails.
struct LoginCase {
    const char* method;
    const char* url;
    const char* body;
    const char* location;   // "" when the answer is a page
    bool logsIn;
    const char* why;
};

// The rows cover the plain login, the two-step login through a safety check whose redirect target
// is URL-encoded in the form, and a signed quick-login link. Every row that does not log in is
// expected to set no cookie.
const LoginCase kLoginCases[] = {
    {"POST", kLogin, "TPL_username=tessa_seller&TPL_password=kq7-Lm2x", kAccount, true,
     "the seller's name and password"},
    {"POST", kLogin, "TPL_username=tessa_seller&TPL_password=wrong", "", false,
     "a wrong password shows the form again"},
    {"POST", kLogin, "TPL_username=tessa_checked&TPL_password=Pw-55190",
     "http://login.taobao.com/member/safe_check.jhtml?redirect=http://i.taobao.com/my_taobao.htm", false,
     "the checked account must pass the safety check first"},
    {"POST", "http://login.taobao.com/member/safe_check.jhtml",
     "checkCode=730418&redirect=http%3A%2F%2Fi.taobao.com%2Fmy_taobao.htm", kAccount, true,
     "the right code completes the login"},
    {"POST", "http://login.taobao.com/member/safe_check.jhtml",
     "checkCode=000000&redirect=http%3A%2F%2Fi.taobao.com%2Fmy_taobao.htm", "", false,
     "a wrong code shows the check again"},
    {"POST", "http://login.taobao.com/member/safe_check.jhtml",
     "checkCode=730418&redirect=http%3A%2F%2Fevil.example%2F", kAccount, true,
     "a redirect off the marketplace goes to the account page instead"},
    {"GET", "http://login.taobao.com/member/quick_login.jhtml?sign=c41d8e02", "",
     "http://www.taobao.com/?quicklogin=true", true, "quick login lands on the portal"},
    {"GET", "http://login.taobao.com/member/quick_login.jhtml?sign=forged", "", kLogin, false,
     "a forged quick-login link goes back to the form"},
};

// loggedIn is reset before each row so that a success in one row cannot make the next look logged
// in. A non-empty location means a 302 answer, an empty one a 200 page. A login must set exactly
// two cookies with the session cookie first, and every answer must forbid storing it in a cache.
TEST_F(LoginPagesTest, LoginsRedirectAndSetTheSessionOnlyWhenTheyLogIn) {
    for (const LoginCase& c : kLoginCases) {
        shop.loggedIn = false;
        const RawAnswer answer = Exchange(c.method, c.url, c.body);
        EXPECT_EQ(answer.status, *c.location ? 302 : 200) << c.why;
        EXPECT_EQ(answer.Header("Location"), c.location) << c.why;
        EXPECT_EQ(shop.loggedIn, c.logsIn) << c.why;
        const auto cookies = answer.HeaderValues("Set-Cookie");
        if (c.logsIn) {
            ASSERT_EQ(cookies.size(), 2u) << c.why;
            EXPECT_EQ(cookies[0], SessionSetCookie()) << c.why;
            EXPECT_EQ(cookies[1].rfind("tracknick=", 0), 0u) << c.why;  // readable by scripts
        } else {
            EXPECT_TRUE(cookies.empty()) << c.why;
        }
        EXPECT_NE(answer.Header("Cache-Control").find("no-store"), std::string::npos) << c.why;
    }
}

// With a remembered login, a plain GET of the login form is expected to skip the form, redirect to
// the account page and set the session cookie first.
TEST_F(LoginPagesTest, RememberedLoginLogsInAtTheLoginPage) {
    shop.rememberedLogin = true;
    const RawAnswer answer = Exchange("GET", kLogin);
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.Header("Location"), kAccount);
    EXPECT_TRUE(shop.loggedIn);
    ASSERT_FALSE(answer.HeaderValues("Set-Cookie").empty());
    EXPECT_EQ(answer.HeaderValues("Set-Cookie")[0], SessionSetCookie());
}

// loggedIn alone is not enough: the account page also needs the shop's session cookie. A request
// with no cookie, or with a cookie carrying a stale value, is redirected to the login form.
TEST_F(LoginPagesTest, AccountPageNeedsTheSession) {
    shop.loggedIn = true;
    EXPECT_EQ(Exchange("GET", kAccount).Header("Location"), kLogin);
    EXPECT_EQ(Exchange("GET", kAccount, "", "cookie2=stale").Header("Location"), kLogin);
    const RawAnswer page =
        Exchange("GET", kAccount, "", shop.SessionCookie());
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>"), std::string::npos);
}

}  // namespace
