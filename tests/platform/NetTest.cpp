// Requests through the simulator acting as the proxy: the bytes on the wire, the shared cookie
// store, answers as received, and the error numbers of failed transfers.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Sandbox.h"
#include "marketsim/Server.h"
#include "platform/fs.h"
#include "platform/net.h"
#include "platform/transfers.h"

using namespace plat::net;

namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)";
const char kHost[] = "wangpu.taobao.com";

class NetTest : public Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        cookies::Clear();
        SetTimeouts(60, 60);
        m_server.Route(kHost, "/page", [](const marketsim::HttpRequest&) {
            return marketsim::HttpResponse::Text("the page");
        });
    }
    void TearDown() override {
        SetTimeouts(60, 60);
        m_server.Stop();
        Sandbox::TearDown();
    }

    std::unique_ptr<Request> Open(const std::string& verb, const std::string& object,
                                  unsigned flags = kFlagReload | kFlagKeepConnection,
                                  const char* host = kHost) {
        m_connection = m_session.Connect(host, 0, false);
        return m_connection->OpenRequest(verb, object, flags);
    }

    static std::string Body(Request& request) {
        std::string body;
        char block[7];  // small on purpose: reads come in pieces
        while (size_t got = request.Read(block, sizeof block)) body.append(block, got);
        return body;
    }

    marketsim::HttpRequest LastRequest() const {
        auto requests = m_server.Requests();
        return requests.empty() ? marketsim::HttpRequest() : requests.back();
    }

    marketsim::Server m_server;
    Session m_session{kAgent};
    std::unique_ptr<Connection> m_connection;
};

size_t CountHeaders(const marketsim::HttpRequest& request, const std::string& name) {
    size_t count = 0;
    for (const auto& header : request.headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) ++count;
    return count;
}

// ---- the bytes on the wire ----

TEST_F(NetTest, PostSendsExactlyTheCallersHeadersAndBody) {
    auto request = Open("POST", "/save?x=1");
    request->AddHeader("Accept: */*", HeaderMode::AddIfNew);
    request->AddHeader("Referer: http://wangpu.taobao.com/shop/design.htm", HeaderMode::AddIfNew);
    request->AddHeader("Content-Type: application/x-www-form-urlencoded", HeaderMode::AddIfNew);
    const std::string body = "a=1&b=%B2";
    ASSERT_TRUE(request->Send("", body.data(), body.size())) << request->LastErrorText();
    EXPECT_EQ(request->StatusCode(), 404);  // no route: the answer still counts

    EXPECT_EQ(LastRequest().raw,
              "POST http://wangpu.taobao.com/save?x=1 HTTP/1.1\r\n"
              "Host: wangpu.taobao.com\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)\r\n"
              "Accept: */*\r\n"
              "Referer: http://wangpu.taobao.com/shop/design.htm\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 9\r\n"
              "\r\n"
              "a=1&b=%B2");
}

TEST_F(NetTest, PostWithoutBodyAnnouncesZeroLengthAndNoContentType) {
    auto request = Open("POST", "/page");
    ASSERT_TRUE(request->Send());
    marketsim::HttpRequest seen = LastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.Header("Content-Length"), "0");
    EXPECT_FALSE(seen.HasHeader("Content-Type"));
    EXPECT_FALSE(seen.HasHeader("Expect"));
    EXPECT_FALSE(seen.HasHeader("Proxy-Connection"));
    EXPECT_EQ(seen.body, "");
}

TEST_F(NetTest, GetCarriesOneAcceptHeader) {
    auto plain = Open("GET", "/page");
    ASSERT_TRUE(plain->Send());
    EXPECT_EQ(CountHeaders(LastRequest(), "Accept"), 1u);

    auto own = Open("GET", "/page");
    own->AddHeader("Accept: text/html", HeaderMode::AddIfNew);
    ASSERT_TRUE(own->Send());
    EXPECT_EQ(CountHeaders(LastRequest(), "Accept"), 1u);
    EXPECT_EQ(LastRequest().Header("Accept"), "text/html");
}

TEST_F(NetTest, HeaderModes) {
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, HeaderMode>> lines;
        std::vector<std::string> expected;  // values of X-Test in order
    } cases[] = {
        {"add keeps every line", {{"X-Test: 1", HeaderMode::Add}, {"X-Test: 2", HeaderMode::Add}}, {"1", "2"}},
        {"add-if-new keeps the first",
         {{"X-Test: 1", HeaderMode::AddIfNew}, {"x-test: 2", HeaderMode::AddIfNew}}, {"1"}},
        {"replace leaves only the last",
         {{"X-Test: 1", HeaderMode::Add}, {"X-Test: 2", HeaderMode::Add}, {"X-TEST: 3", HeaderMode::Replace}},
         {"3"}},
        {"replace of an absent header adds it", {{"X-Test: 4", HeaderMode::Replace}}, {"4"}},
    };
    for (const Case& c : cases) {
        auto request = Open("GET", "/page");
        for (const auto& line : c.lines) request->AddHeader(line.first, line.second);
        ASSERT_TRUE(request->Send()) << c.why;
        std::vector<std::string> values;
        for (const auto& header : LastRequest().headers)
            if (strcasecmp(header.first.c_str(), "X-Test") == 0) values.push_back(header.second);
        EXPECT_EQ(values, c.expected) << c.why;
    }
}

TEST_F(NetTest, HeadersGivenWithTheSendReplaceAndDoNotPileUpOnASecondSend) {
    auto request = Open("POST", "/page");
    request->AddHeader("Content-Type: text/plain", HeaderMode::Add);
    const std::string postHeaders = "Content-Type: application/x-www-form-urlencoded\r\n";
    ASSERT_TRUE(request->Send(postHeaders, "a=1", 3));
    ASSERT_TRUE(request->Send(postHeaders, "a=1", 3));
    EXPECT_EQ(CountHeaders(LastRequest(), "Content-Type"), 1u);
    EXPECT_EQ(LastRequest().Header("Content-Type"), "application/x-www-form-urlencoded");
}

// ---- the shared cookie store ----

TEST_F(NetTest, CookieSetForOneSessionTravelsWithAnotherAndMergesWithTheCallersCookies) {
    m_server.Route(kHost, "/login", [](const marketsim::HttpRequest&) {
        auto response = marketsim::HttpResponse::Text("welcome");
        response.SetCookie("sid=abc123; Path=/");
        return response;
    });
    ASSERT_TRUE(Open("GET", "/login")->Send());

    Session other("Other agent");
    auto connection = other.Connect(kHost, 0, false);
    auto request = connection->OpenRequest("GET", "/page", kFlagReload);
    request->AddHeader("Cookie: mine=1", HeaderMode::AddIfNew);
    ASSERT_TRUE(request->Send());

    marketsim::HttpRequest seen = LastRequest();
    EXPECT_EQ(CountHeaders(seen, "Cookie"), 1u);
    EXPECT_EQ(seen.Cookie("sid"), "abc123");
    EXPECT_EQ(seen.Cookie("mine"), "1");
    EXPECT_EQ(cookies::HeaderFor("http://wangpu.taobao.com/page"), "sid=abc123");
}

TEST_F(NetTest, NoCookiesFlagNeitherSendsNorStores) {
    cookies::Add(kHost, "sid=abc123; Path=/");
    m_server.Route(kHost, "/set", [](const marketsim::HttpRequest&) {
        auto response = marketsim::HttpResponse::Text("set");
        response.SetCookie("other=9; Path=/");
        return response;
    });
    auto request = Open("GET", "/set", kFlagReload | kFlagNoCookies);
    request->AddHeader("Cookie: mine=1", HeaderMode::Add);  // the caller's own line still goes
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(LastRequest().Header("Cookie"), "mine=1");
    EXPECT_EQ(cookies::HeaderFor("http://wangpu.taobao.com/"), "sid=abc123");
}

TEST_F(NetTest, AnswerThatDeletesACookieRemovesItFromTheStore) {
    cookies::Add(kHost, "sid=abc123; Path=/");
    m_server.Route(kHost, "/logout", [](const marketsim::HttpRequest&) {
        auto response = marketsim::HttpResponse::Text("bye");
        response.SetCookie("sid=; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT");
        return response;
    });
    ASSERT_TRUE(Open("GET", "/logout")->Send());
    EXPECT_EQ(cookies::HeaderFor("http://wangpu.taobao.com/"), "");
}

TEST_F(NetTest, ConcurrentRequestsAllStoreTheirCookies) {
    m_server.Route(kHost, "/count", [](const marketsim::HttpRequest& request) {
        auto response = marketsim::HttpResponse::Text("ok");
        response.SetCookie("c" + request.QueryParam("n") + "=1; Path=/");
        return response;
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            Session session(kAgent);
            auto connection = session.Connect(kHost, 0, false);
            for (int i = 0; i < 10; ++i) {
                auto request = connection->OpenRequest("GET", "/count?n=" + std::to_string(t * 10 + i), 0);
                if (!request->Send() || request->StatusCode() != 200) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cookies::All().size(), 40u);
}

TEST(CookieStore, HeaderForMatchesHostPathSecureAndExpiry) {
    cookies::Clear();
    cookies::Add("shop.taobao.com", "host=1; Path=/");
    cookies::Add("shop.taobao.com", "wide=2; Domain=.taobao.com; Path=/");
    cookies::Add("shop.taobao.com", "deep=3; Path=/admin");
    cookies::Add("shop.taobao.com", "safe=4; Path=/; Secure");
    cookies::Add("shop.taobao.com", "gone=5; Path=/; Max-Age=0");
    cookies::Add("shop.taobao.com", "foreign=6; Domain=example.org");  // not the server's domain
    cookies::AddNetscapeLine(".taobao.com\tTRUE\t/\tFALSE\t0\tbridged\t7");

    struct Case {
        const char* url;
        const char* header;
    } cases[] = {
        {"http://shop.taobao.com/", "host=1; wide=2; bridged=7"},
        {"http://shop.taobao.com/admin/cats.htm", "deep=3; host=1; wide=2; bridged=7"},
        {"http://shop.taobao.com/administrator", "host=1; wide=2; bridged=7"},  // not under /admin
        {"http://shop.taobao.com/admin#top", "deep=3; host=1; wide=2; bridged=7"},
        {"https://shop.taobao.com/", "host=1; wide=2; safe=4; bridged=7"},
        {"http://www.taobao.com/", "wide=2; bridged=7"},  // host-only cookies stay home
        {"http://taobao.com.example.org/", ""},
        {"http://example.org/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cookies::HeaderFor(c.url), c.header) << c.url;

    cookies::Clear();
    EXPECT_TRUE(cookies::All().empty());
}

// ---- answers ----

TEST_F(NetTest, GzipAnswerComesBackAsReceived) {
    auto request = Open("GET", "/page");
    request->AddHeader("Accept-Encoding: gzip, deflate", HeaderMode::AddIfNew);
    ASSERT_TRUE(request->Send());
    std::string body = Body(*request);
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(body[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(body[1]), 0x8B);
    EXPECT_NE(request->RawHeaders().find("Content-Encoding: gzip\r\n"), std::string::npos);
}

TEST_F(NetTest, RedirectIsFollowedAndOnlyTheFinalHeadersAreKept) {
    m_server.Route(kHost, "/old", [](const marketsim::HttpRequest&) {
        auto response = marketsim::HttpResponse::Redirect("http://wangpu.taobao.com/page");
        response.SetCookie("moved=yes; Path=/");
        return response;
    });
    auto request = Open("POST", "/old");
    ASSERT_TRUE(request->Send("", "a=1", 3));
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(Body(*request), "the page");
    EXPECT_EQ(request->EffectiveUrl(), "http://wangpu.taobao.com/page");
    const std::string& raw = request->RawHeaders();
    EXPECT_EQ(raw.compare(0, 15, "HTTP/1.1 200 OK"), 0) << raw;
    EXPECT_EQ(raw.find("Location"), std::string::npos);
    EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
    // Like browsers, a POST answered with 302 continues as a GET.
    EXPECT_EQ(LastRequest().method, "GET");
    EXPECT_EQ(LastRequest().path, "/page");
    EXPECT_EQ(LastRequest().body, "");
    // A cookie set by the redirecting answer already travels with the next request.
    EXPECT_EQ(LastRequest().Cookie("moved"), "yes");
}

TEST_F(NetTest, RequestTargetKeepsCodePageBytesAndEscapesBlanks) {
    auto request = Open("GET", "/search?q=\xD6\xD0 x&n=1");
    ASSERT_TRUE(request->Send()) << request->LastErrorText();
    EXPECT_EQ(LastRequest().target, "http://wangpu.taobao.com/search?q=\xD6\xD0%20x&n=1");
}

TEST_F(NetTest, HashInTheAddressIsSentEscapedWithEverythingAfterIt) {
    CrackedUrl address;
    ASSERT_TRUE(CrackUrl("http://wangpu.taobao.com/page?themeId=a#1&_tb_token_=t#k&method=set", address));
    auto request = Open("GET", address.object);
    ASSERT_TRUE(request->Send()) << request->LastErrorText();
    const marketsim::HttpRequest sent = LastRequest();
    EXPECT_EQ(sent.target, "http://wangpu.taobao.com/page?themeId=a%231&_tb_token_=t%23k&method=set");
    EXPECT_EQ(sent.QueryParam("themeId"), "a#1");
    EXPECT_EQ(sent.QueryParam("_tb_token_"), "t#k");
    EXPECT_EQ(sent.QueryParam("method"), "set");
}

TEST_F(NetTest, ErrorStatusIsAnAnswer) {
    auto request = Open("GET", "/missing");
    ASSERT_TRUE(request->Send());
    EXPECT_EQ(request->StatusCode(), 404);
    EXPECT_EQ(request->LastError(), 0);
    EXPECT_FALSE(Body(*request).empty());
}

TEST_F(NetTest, AnswerLargerThanTheBoundFails) {
    auto request = Open("GET", "/page");
    request->SetMaxAnswerBytes(4);
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastError(), kErrAnswerTooLarge);
    EXPECT_EQ(request->Available(), 0u);
}

// ---- failures ----

TEST_F(NetTest, ServerClosingMidAnswerIsAnAbortedConnection) {
    m_server.AddFault(kHost, "/page", marketsim::Fault{marketsim::FaultKind::CloseMidAnswer});
    auto request = Open("GET", "/page");
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastError(), kErrConnectionAborted);
}

TEST_F(NetTest, SilentServerTimesOut) {
    SetTimeouts(2, 2);
    m_server.AddFault(kHost, "/page", marketsim::Fault{marketsim::FaultKind::Silent});
    auto request = Open("GET", "/page");
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastError(), kErrTimeout);
}

// Shutdown stops a request that waits on a silent server long before its timeouts; transfers run
// again once allowed.
TEST_F(NetTest, AbortingAllTransfersEndsAWaitingRequest) {
    m_server.AddFault(kHost, "/hang", marketsim::Fault{marketsim::FaultKind::Silent});
    auto waiting = Open("GET", "/hang");
    std::atomic<bool> ended{false};
    int error = 0;
    std::thread worker([&] {
        EXPECT_FALSE(waiting->Send());
        error = waiting->LastError();
        ended = true;
    });
    ASSERT_TRUE(m_server.WaitForRequests(1, 10000));
    AbortAllTransfers();
    for (int i = 0; i < 200 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(ended) << "the request still waits 10 s after the abort";
    worker.join();
    EXPECT_EQ(error, kErrConnectionAborted);

    auto refused = Open("GET", "/page");
    EXPECT_FALSE(refused->Send()) << "a new request after the abort";
    AllowTransfers();
    auto allowed = Open("GET", "/page");
    ASSERT_TRUE(allowed->Send());
    EXPECT_EQ(Body(*allowed), "the page");
}

TEST_F(NetTest, ProxyThatRefusesConnectionsCannotConnect) {
    marketsim::Server closed;
    ASSERT_TRUE(closed.Start());
    std::string proxy = closed.ProxyUrl();
    closed.Stop();
    Session session(kAgent, proxy);
    auto connection = session.Connect(kHost, 0, false);
    auto request = connection->OpenRequest("GET", "/page", 0);
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastError(), kErrCannotConnect);
}

TEST_F(NetTest, MalformedHostIsABadUrl) {
    auto request = Open("GET", "/page", 0, "bad host");
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastError(), kErrBadUrl);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST(Urls, CrackAndCheck) {
    struct Case {
        const char* url;
        int check;
        const char* scheme;
        const char* host;
        int port;
        const char* object;
    } cases[] = {
        {"http://wangpu.taobao.com/shop/design.htm?a=1&b=2#top", kOk, "http", "wangpu.taobao.com", 80,
         "/shop/design.htm?a=1&b=2#top"},
        {"http://wangpu.taobao.com/t.htm?id=a#b&c=d#e", kOk, "http", "wangpu.taobao.com", 80,
         "/t.htm?id=a#b&c=d#e"},
        {"http://host#x", kOk, "http", "host", 80, "/#x"},
        {"HTTPS://Shop.taobao.com", kOk, "https", "Shop.taobao.com", 443, "/"},  // host as written
        {"http://127.0.0.1:8080/x//upload//kalioDb//cates.db", kOk, "http", "127.0.0.1", 8080,
         "/x//upload//kalioDb//cates.db"},
        {"http://user:pa%40ss@host/p", kOk, "http", "host", 80, "/p"},
        {"ftp://files.example/a.rar", kErrUnrecognizedScheme, "ftp", "files.example", 21, "/a.rar"},
        {"", kErrBadUrl, nullptr, nullptr, 0, nullptr},
        {"wangpu.taobao.com/page", kErrBadUrl, nullptr, nullptr, 0, nullptr},  // no scheme
        {"http://", kErrBadUrl, nullptr, nullptr, 0, nullptr},
        {"http://host:99999/", kErrBadUrl, nullptr, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckUrl(c.url), c.check) << c.url;
        CrackedUrl cracked;
        ASSERT_EQ(CrackUrl(c.url, cracked), c.scheme != nullptr) << c.url;
        if (!c.scheme) continue;
        EXPECT_EQ(cracked.scheme, c.scheme) << c.url;
        EXPECT_EQ(cracked.host, c.host) << c.url;
        EXPECT_EQ(cracked.port, c.port) << c.url;
        EXPECT_EQ(cracked.object, c.object) << c.url;
    }
    CrackedUrl withUser;
    ASSERT_TRUE(CrackUrl("http://user:pa%40ss@host/p", withUser));
    EXPECT_EQ(withUser.user, "user");
    EXPECT_EQ(withUser.password, "pa@ss");
}

// ---- streamed send ----

TEST_F(NetTest, StreamedSendPullsTheBodyFromTheSource) {
    std::string content;
    for (int i = 0; i < 300000; ++i) content += static_cast<char>('a' + i % 26);
    std::string path = Write("picture.jpg", content);
    const std::string head = "--boundary\r\n\r\n", tail = "\r\n--boundary--\r\n";

    plat::fs::InputFile file(path);
    ASSERT_TRUE(file.IsOpen());
    size_t headSent = 0, tailSent = 0;
    bool fileDone = false;
    auto source = [&](char* buffer, size_t capacity) -> long {
        if (headSent < head.size()) {
            size_t n = std::min(capacity, head.size() - headSent);
            std::memcpy(buffer, head.data() + headSent, n);
            headSent += n;
            return static_cast<long>(n);
        }
        if (!fileDone) {
            long n = file.Read(buffer, std::min<size_t>(capacity, 8192));
            if (n > 0) return n;
            if (n < 0) return -1;
            fileDone = true;
        }
        size_t n = std::min(capacity, tail.size() - tailSent);
        std::memcpy(buffer, tail.data() + tailSent, n);
        tailSent += n;
        return static_cast<long>(n);
    };
    auto request = Open("POST", "/upload");
    request->AddHeader("Content-Type: multipart/form-data; boundary=boundary", HeaderMode::AddIfNew);
    ASSERT_TRUE(request->SendStreamed(head.size() + content.size() + tail.size(), source))
        << request->LastErrorText();

    marketsim::HttpRequest seen = LastRequest();
    EXPECT_EQ(seen.body, head + content + tail);
    EXPECT_EQ(seen.Header("Content-Length"), std::to_string(head.size() + content.size() + tail.size()));
    EXPECT_FALSE(seen.HasHeader("Transfer-Encoding"));
    EXPECT_FALSE(seen.HasHeader("Expect"));
}

TEST_F(NetTest, StreamedSendStopsWhenTheSourceFails) {
    int calls = 0;
    auto request = Open("POST", "/upload");
    bool sent = request->SendStreamed(1000, [&](char* buffer, size_t capacity) -> long {
        if (++calls > 1) return -1;
        std::memset(buffer, 'x', 10);
        return 10;
    });
    EXPECT_FALSE(sent);
    EXPECT_EQ(request->LastError(), kErrConnectionAborted);
}

}  // namespace
