// The library's HTTP client against the marketplace simulator: body encoding, headers, result
// codes, trace lines, and certificate errors that fail the request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "HttpClient.h"
#include "InternetSession.h"
#include "marketsim/Server.h"
#include "platform/net.h"
#include "platform/text.h"
#include "SimulatorSuite.h"
#include "TraceCapture.h"

// Runs HttpClient::SendRequest against routes registered on the simulator through SimulatorSuite,
// which records every request so tests can check its method, target, body and headers.
// TraceCapture collects the trace lines that failures write. Most tests are tables of cases in
// which 1 means success, 0 an unusable request that is never sent, and -1 a request that failed or
// drew an error status. The last test leaves the simulator for a local openssl TLS server with a
// self-signed certificate, which UntrustedTlsServer starts and stops. environ is declared here for
// posix_spawnp.
extern char** environ;

namespace {

using marketsim::Fault;
using marketsim::FaultKind;
using marketsim::HttpRequest;
using marketsim::HttpResponse;

// The host every route is registered under and every Url points to.
const char kHost[] = "design.shop.example";

std::u16string Url(const std::string& path) {
    std::u16string url = u"http://design.shop.example";
    for (const char c : path)
        url += char16_t(c);
    return url;
}

class HttpClientTest : public ornavel_test::SimulatorSuite {
protected:
    // Registers a handler for a path on kHost in the shared simulator.
    void Serve(const std::string& path, marketsim::Server::Handler handler) {
        server().Route(kHost, path, std::move(handler));
    }

    // Captures the trace lines written while a test runs; tests compare counts before and after
    // each request.
    ornavel_test::TraceCapture trace;
};

TEST_F(HttpClientTest, PostBodyValuesAreFormEncodedUnlessMarkup) {
    Serve("/save", [](const HttpRequest&) { return HttpResponse::Text("saved"); });
    // A row of the table: the data passed in, the encode flag, and the exact body the server must
    // receive.
    struct Case {
        const char16_t* data;
        bool encode;
        std::string body;
    } cases[] = {
        {u"a=&b=x y/z", true, "a=&b=x+y%2Fz"},
        {u"title=\u6D4B\u8BD5", true, "title=%B2%E2%CA%D4"},  // GBK bytes, each escaped
        {u"\u6D4B=1", true, "\xB2\xE2=1"},                    // names stay as they are
        {u"k=v&&m=a=b", true, "k=v&&m=a%3Db"},
        {u"no value!&c=d", true, "no+value%21&c=d"},
        {u"<root a=\"1 2\">&amp;</root>", true, "<root a=\"1 2\">&amp;</root>"},
        {u"a=x y/z", false, "a=x y/z"},
        {u"", true, ""},
    };
    // The rows show the rules: values are form-encoded, with a space as '+' and reserved
    // characters or GBK bytes as %hh, while names are left raw. An '=' inside a value is escaped,
    // and a part without '=' is encoded whole. Data starting with '<' is sent unchanged even when
    // encode is true. With encode false the data is sent as given, and empty data sends an empty
    // body.
    for (const Case& c : cases) {
        HttpClient client;
        std::u16string answer;
        // Method 0 sends a POST carrying the data, as the checks below confirm.
        ASSERT_EQ(client.SendRequest(0, Url("/save").c_str(), c.data, c.encode, answer), 1);
        EXPECT_EQ(answer, u"saved");
        const HttpRequest request = LastRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST_F(HttpClientTest, ExtraHeadersThenHeaderLinesForThisRequestOnly) {
    Serve("/page", [](const HttpRequest&) { return HttpResponse::Text("page"); });
    HttpClient client;
    // m_extraHeaders is one CRLF-separated block that stays on the object; m_headerLines are
    // single lines, and a trailing CRLF on a line is dropped, as X-Three shows.
    client.m_extraHeaders = u"Referer: http://design.shop.example/shop/design.htm\r\nX-One: 1\r\n";
    client.m_headerLines = {u"X-Two: 2", u"X-Three: 3\r\n"};
    std::u16string answer;
    // Method 1 sends a GET: the data is not sent and no Content-Type is set.
    ASSERT_EQ(client.SendRequest(1, Url("/page?x=1").c_str(), u"ignored=1", true, answer), 1);
    EXPECT_EQ(answer, u"page");
    // The lines are used up by this request, so the object is left with none.
    EXPECT_TRUE(client.m_headerLines.empty());

    const HttpRequest first = LastRequest();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.target, "http://design.shop.example/page?x=1");
    EXPECT_EQ(first.body, "");
    EXPECT_FALSE(first.HasHeader("Content-Type"));
    EXPECT_EQ(first.Header("Accept"), "*/*");
    std::vector<std::string> added;
    // Keeps only the added headers, in order, to show that the block comes before the lines.
    for (const auto& header : first.headers)
        if (header.first == "Referer" || header.first.rfind("X-", 0) == 0)
            added.push_back(header.first + ": " + header.second);
    EXPECT_EQ(added, (std::vector<std::string>{
                         "Referer: http://design.shop.example/shop/design.htm", "X-One: 1",
                         "X-Two: 2", "X-Three: 3"}));

    // The block stays with the object; the lines were for the first request only.
    ASSERT_EQ(client.SendRequest(1, Url("/page").c_str(), nullptr, false, answer), 1);
    EXPECT_TRUE(LastRequest().HasHeader("X-One"));
    EXPECT_FALSE(LastRequest().HasHeader("X-Two"));
}

TEST_F(HttpClientTest, ResultCodesAndTraceLines) {
    // The body is served as GBK bytes; the expected answer in the table is the same text after
    // conversion to UTF-16.
    Serve("/gbk", [](const HttpRequest&) {
        return HttpResponse::Text("<p>\xB5\xEA\xC6\xCC</p>");  // GBK
    });
    Serve("/empty", [](const HttpRequest&) { return HttpResponse::Text(""); });
    Serve("/missing", [](const HttpRequest&) {
        HttpResponse response = HttpResponse::Text("not here");
        response.status = 404;
        return response;
    });
    Serve("/moved", [](const HttpRequest&) {
        return HttpResponse::Redirect("http://design.shop.example/gbk");
    });
    Serve("/moved-away", [](const HttpRequest&) {
        return HttpResponse::Redirect("http://design.shop.example/missing");
    });
    for (const char* path : {"/broken", "/cut", "/silent"})
        Serve(path, [](const HttpRequest&) { return HttpResponse::Text("unused"); });
    // Three transport faults: a forced 500 status, a connection closed in the middle of the
    // answer, and a server that never answers.
    server().AddFault(kHost, "/broken", Fault{FaultKind::Status, 500});
    server().AddFault(kHost, "/cut", Fault{FaultKind::CloseMidAnswer});
    server().AddFault(kHost, "/silent", Fault{FaultKind::Silent});

    struct Case {
        const char* path;
        int result;
        std::u16string answer;  // "stale" when the answer must stay untouched
        std::string traceLine;  // empty when none
    } cases[] = {
        {"/gbk", 1, u"<p>\u5E97\u94FA</p>", ""},
        {"/empty", 1, u"stale", ""},
        {"/missing", -1, u"stale", "HTTP error,statuscode=404"},
        {"/moved", 1, u"<p>\u5E97\u94FA</p>", ""},  // the redirect is followed
        {"/moved-away", -1, u"stale", "HTTP error,statuscode=404"},
        {"/broken", -1, u"stale", "HTTP error,statuscode=500"},
        {"/cut", -1, u"stale", "HttpSendRequest Failed,err=12030"},
        {"/silent", -1, u"stale", "HttpSendRequest Failed,err=12002"},
    };
    // Success writes no trace line. An empty body returns 1 but leaves the answer untouched. A
    // redirect is followed, and the final status decides the result. Error statuses and transport
    // failures return -1, keep the answer, and write exactly one trace line each.
    for (const Case& c : cases) {
        // Counting lines before each case isolates the one line this request may add.
        const size_t linesBefore = trace.Messages().size();
        HttpClient client;
        std::u16string answer = u"stale";
        EXPECT_EQ(client.SendRequest(1, Url(c.path).c_str(), nullptr, false, answer), c.result)
            << c.path;
        EXPECT_EQ(answer, c.answer) << c.path;
        const auto messages = trace.Messages();
        if (c.traceLine.empty()) {
            EXPECT_EQ(messages.size(), linesBefore) << c.path;
        } else {
            ASSERT_EQ(messages.size(), linesBefore + 1) << c.path;
            EXPECT_EQ(messages.back(), c.traceLine) << c.path;
        }
    }
}

TEST_F(HttpClientTest, UnusableRequestsReturnZeroWithoutARequest) {
    // 256 'h' characters plus ".example" give a host over 255 characters; the path is "/" plus
    // 2047 'p', which is 2048 characters.
    const std::u16string longHost = u"http://" + std::u16string(256, u'h') + u".example/";
    const std::u16string longPath = Url("/" + std::string(2047, 'p'));
    struct Case {
        const char* why;
        int method;
        const char16_t* url;
        // Only the null-address row keeps the header lines; every other rejection clears them
        // before returning 0.
        bool linesCleared;
    } cases[] = {
        {"null address", 1, nullptr, false},
        {"unknown method", 2, u"http://design.shop.example/", true},
        {"not an address", 1, u"not a url", true},
        {"unsupported scheme", 1, u"ftp://files.example/a", true},
        {"host longer than 255 characters", 1, longHost.c_str(), true},
        {"path of 2,048 characters", 0, longPath.c_str(), true},
    };
    for (const Case& c : cases) {
        HttpClient client;
        // Pre-filled so each row can check whether the rejection cleared the lines.
        client.m_headerLines = {u"X-Line: 1"};
        std::u16string answer = u"stale";
        EXPECT_EQ(client.SendRequest(c.method, c.url, u"a=1", true, answer), 0) << c.why;
        EXPECT_EQ(answer, u"stale") << c.why;
        EXPECT_EQ(client.m_headerLines.empty(), c.linesCleared) << c.why;
    }
    // Checked after the whole table: no row reached the server or wrote a trace line.
    EXPECT_TRUE(server().Requests().empty());
    EXPECT_TRUE(trace.Messages().empty());
}

TEST_F(HttpClientTest, OpenFlagsReachTheRequest) {
    // Sets a session cookie, which the next client must send from the shared cookie store.
    Serve("/login", [](const HttpRequest&) {
        return HttpResponse::Text("ok").SetCookie("_tb_session=abc; path=/");
    });
    Serve("/page", [](const HttpRequest&) { return HttpResponse::Text("ok"); });
    std::u16string answer;
    ASSERT_EQ(HttpClient().SendRequest(1, Url("/login").c_str(), nullptr, false, answer), 1);
    ASSERT_EQ(HttpClient().SendRequest(1, Url("/page").c_str(), nullptr, false, answer), 1);
    EXPECT_EQ(LastRequest().Cookie("_tb_session"), "abc");

    HttpClient withoutCookies;
    // With this flag the request carries no Cookie header, even though a session cookie is stored.
    withoutCookies.m_openFlags = plat::net::kFlagNoCookies;
    ASSERT_EQ(withoutCookies.SendRequest(1, Url("/page").c_str(), nullptr, false, answer), 1);
    EXPECT_FALSE(LastRequest().HasHeader("Cookie"));
}

TEST_F(HttpClientTest, AnOpenSessionKeepsTheAgentItWasOpenedWith) {
    Serve("/page", [](const HttpRequest&) { return HttpResponse::Text("ok"); });
    // The session is shared across tests, so the agent is saved here and restored at the end.
    const std::u16string before = InternetSession::Agent();
    plat::net::Session* session = InternetSession::Get();
    ASSERT_NE(session, nullptr);
    const std::string opened = session->Agent();

    // Changing the agent does not reopen the session: Get returns the same object, and requests
    // keep the User-Agent it was opened with.
    InternetSession::SetAgent(u"Another agent");
    EXPECT_EQ(InternetSession::Agent(), u"Another agent");
    EXPECT_EQ(InternetSession::Get(), session);
    std::u16string answer;
    ASSERT_EQ(HttpClient().SendRequest(1, Url("/page").c_str(), nullptr, false, answer), 1);
    EXPECT_EQ(LastRequest().Header("User-Agent"), opened);
    InternetSession::SetAgent(before);
}

// A loopback TLS server whose certificate no authority vouches for.
class UntrustedTlsServer {
public:
    UntrustedTlsServer() {
        const std::string key = (m_folder / "key.pem").string();
        const std::string cert = (m_folder / "cert.pem").string();
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                                 " -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" + key +
                                 "' -out '" + cert + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        m_port = FreePort();
        const std::string accept = "127.0.0.1:" + std::to_string(m_port);
        const char* argv[] = {"openssl", "s_server", "-accept", accept.c_str(), "-cert",
                              cert.c_str(), "-key", key.c_str(), "-www", "-quiet", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 0 is opened for reading; 1 and 2 are opened for writing.
        for (int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY,
                                             0);
        if (posix_spawnp(&m_pid, "openssl", &actions, nullptr, const_cast<char**>(argv),
                         environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; m_pid > 0 && i < 100 && !Accepts(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Stops the spawned server and reaps it, so no child process outlives the test.
    ~UntrustedTlsServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // True only while the process exists and a connection to its port succeeds at this moment.
    bool Running() const { return m_pid > 0 && Accepts(); }
    int Port() const { return m_port; }

private:
    // Binds a loopback socket to port 0, which value-initialisation leaves in sin_port, so the
    // kernel picks a free port; getsockname reads that port before the socket is closed.
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }
    // One connection attempt to the chosen loopback port, closed at once.
    bool Accepts() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return connected;
    }

    // Holds the key and certificate files for the server's lifetime.
    ScratchFolder m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};

// The client must not retry with certificate checks switched off: an unknown authority fails.
TEST_F(HttpClientTest, CertificateErrorFailsTheRequest) {
    UntrustedTlsServer tls;
    // Where openssl cannot produce a working server, the test is skipped rather than failed.
    if (!tls.Running())
        GTEST_SKIP() << "openssl cannot run a loopback TLS server here";
    // Straight to the TLS server, not through the simulator.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");

    const std::u16string url = u"https://127.0.0.1:" +
                               plat::text::AnsiToUtf16(std::to_string(tls.Port())) + u"/";
    HttpClient client;
    std::u16string answer = u"stale";
    const int result = client.SendRequest(1, url.c_str(), nullptr, false, answer);
    // Routing goes back to the simulator right after the one request, because the proxy variables
    // were unset above.
    marketsim::PointProxyAt(server());

    EXPECT_EQ(result, -1);
    EXPECT_EQ(answer, u"stale");
    // Exactly one trace line, so the client did not send a second attempt without certificate
    // checks.
    EXPECT_EQ(trace.Messages(), (std::vector<std::string>{"HttpSendRequest Failed,err=12045"}));
}

}  // namespace
