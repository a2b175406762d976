// Certificates are always verified: a server with a self-signed certificate fails the request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <thread>

#include "Sandbox.h"
#include "platform/net.h"

// environ is passed to posix_spawnp so the server runs with this process's environment.
extern char** environ;

namespace {

// Binding to port 0 on loopback lets the kernel choose a free port, which getsockname reads back
// before the socket is closed.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Accepts reports whether a TCP connection to the loopback port succeeds, and StartServer uses it
// to tell when the server is ready.
bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class TlsTest : public Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        // The test is skipped when the openssl program is missing, since both the certificate and
        // the server come from it.
        if (std::system("command -v openssl > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl program";
        for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::make_unique<std::string>(value) : nullptr);
            // Both spellings of the proxy variable are saved and unset so that the session
            // connects to the loopback server directly.
            unsetenv(name);  // straight to the loopback server
        }
        // The certificate is self-signed for the loopback address and valid for two days; -nodes
        // leaves the key unencrypted, so the server can load it without a passphrase prompt.
        std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 -keyout '" +
                           Path("key.pem") + "' -out '" + Path("cert.pem") + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    void TearDown() override {
        // The server is stopped first so the child process never outlives the test; the variables
        // that were unset in SetUp are set again only if they had a value.
        StopServer();
        for (auto& saved : m_saved)
            if (saved.second) setenv(saved.first, saved.second->c_str(), 1);
        Sandbox::TearDown();
    }

    // Starts the TLS server; its output goes to `output` when given.
    void StartServer(std::vector<std::string> extra = {}, const std::string& output = std::string()) {
        m_port = FreeLoopbackPort();
        // With -www, s_server answers each GET with a status page, which gives the 200 that a
        // trusted request expects.
        std::vector<std::string> words = {"openssl", "s_server", "-www", "-accept",
                                          "127.0.0.1:" + std::to_string(m_port), "-cert", Path("cert.pem"),
                                          "-key", Path("key.pem")};
        // Without an output file, -quiet keeps the server's messages out of the test's output.
        if (output.empty()) words.push_back("-quiet");
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The argv entries point into the strings in `words`, which stay alive until posix_spawnp
        // has copied them.
        for (auto& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawnp(&m_server, "openssl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        // One successful probe: a server told to accept a number of connections counts it.
        bool accepting = false;
        // This probes up to 500 times at 20 ms, about ten seconds, before giving up on the server.
        for (int i = 0; i < 500 && !(accepting = Accepts(m_port)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(accepting);
    }
    void StopServer() {
        // waitpid reaps the child, and resetting m_server to 0 makes a second call do nothing.
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
        m_server = 0;
    }

    pid_t m_server = 0;
    int m_port = 0;
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> m_saved;
};

TEST_F(TlsTest, UntrustedCertificateFailsTheRequest) {
    StartServer();
    plat::net::Session session("agent");
    // An empty proxy confirms that SetUp's unsetting took effect.
    ASSERT_EQ(session.Proxy(), "");
    auto connection = session.Connect("127.0.0.1", m_port, true);
    auto request = connection->OpenRequest("GET", "/", plat::net::kFlagSecure);
    EXPECT_FALSE(request->Send());
    // The handshake fails on trust before any response arrives, so the status code stays 0.
    EXPECT_EQ(request->LastError(), plat::net::kErrCertUnknownAuthority) << request->LastErrorText();
    EXPECT_EQ(request->StatusCode(), 0);
}

TEST_F(TlsTest, CertificateOfTheFileSslCertFileNamesIsTrusted) {
    // A certificate that names the loopback address, so only trust stands in the way.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -days 2 -keyout '" + Path("key.pem") + "' -out '" +
                             Path("cert.pem") + "' > /dev/null 2>&1";
    // This replaces SetUp's certificate with one carrying an IP subjectAltName, so the name check
    // passes and only trust decides the outcome.
    ASSERT_EQ(std::system(make.c_str()), 0);
    StartServer();
    const struct {
        bool trusted;
        bool sent;
    } cases[] = {{false, false}, {true, true}};
    // SSL_CERT_FILE is set only in the second case, so the untrusted case has to run first; each
    // case builds its own Session.
    for (const auto& c : cases) {
        if (c.trusted)
            setenv("SSL_CERT_FILE", Path("cert.pem").c_str(), 1);
        plat::net::Session session("agent");
        auto connection = session.Connect("127.0.0.1", m_port, true);
        auto request = connection->OpenRequest("GET", "/", plat::net::kFlagSecure);
        EXPECT_EQ(request->Send(), c.sent) << request->LastErrorText();
        EXPECT_EQ(request->StatusCode(), c.sent ? 200 : 0);
    }
    // TearDown does not restore SSL_CERT_FILE, so it is unset here.
    unsetenv("SSL_CERT_FILE");
}

// Answers are read as HTTP/1.1 whatever the server offers: callers look for header lines such as
// "Set-Cookie: " as written, which HTTP/2 would deliver in lower case.
TEST_F(TlsTest, OffersOnlyHttp11) {
    const std::string output = Path("server.txt");
    // Ending after the readiness probe and the request makes the server write out what it saw.
    StartServer({"-alpn", "http/1.1", "-naccept", "2"}, output);
    plat::net::Session session("agent");
    auto connection = session.Connect("127.0.0.1", m_port, true);
    auto request = connection->OpenRequest("GET", "/", plat::net::kFlagSecure);
    // The request still fails on trust, but the client's hello, with its ALPN list, has already
    // reached the server.
    EXPECT_FALSE(request->Send());  // the certificate is still not trusted
    // This waits up to about five seconds for the server to exit on its own so that its output is
    // complete; once it is reaped, m_server is 0.
    for (int i = 0; i < 250 && m_server > 0; ++i) {
        if (::waitpid(m_server, nullptr, WNOHANG) == m_server)
            m_server = 0;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    StopServer();  // only if it did not end by itself
    const std::string seen = Read(output);
    ASSERT_NE(seen.find("ALPN protocols advertised by the client: "), std::string::npos) << seen;
    // The absence of "h2" in what the server logged shows that the client did not offer HTTP/2.
    EXPECT_EQ(seen.find("h2"), std::string::npos) << seen;
}

}  // namespace
