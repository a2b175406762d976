// Certificates are always verified: a server with a self-signed certificate fails the request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Sandbox.h"
#include "platform/net.h"

extern char** environ;

namespace {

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
        if (std::system("command -v openssl > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl program";
        for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::make_unique<std::string>(value) : nullptr);
            unsetenv(name);  // straight to the loopback server
        }
        std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 -keyout '" +
                           Path("key.pem") + "' -out '" + Path("cert.pem") + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        m_port = FreeLoopbackPort();
        std::vector<std::string> words = {"openssl", "s_server", "-quiet", "-www", "-accept",
                                          "127.0.0.1:" + std::to_string(m_port), "-cert", Path("cert.pem"),
                                          "-key", Path("key.pem")};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&m_server, "openssl", nullptr, nullptr, argv.data(), environ), 0);
        for (int i = 0; i < 500 && !Accepts(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(Accepts(m_port));
    }
    void TearDown() override {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
        for (auto& saved : m_saved)
            if (saved.second) setenv(saved.first, saved.second->c_str(), 1);
        Sandbox::TearDown();
    }

    pid_t m_server = 0;
    int m_port = 0;
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> m_saved;
};

TEST_F(TlsTest, UntrustedCertificateFailsTheRequest) {
    plat::net::Session session("agent");
    ASSERT_EQ(session.Proxy(), "");
    auto connection = session.Connect("127.0.0.1", m_port, true);
    auto request = connection->OpenRequest("GET", "/", plat::net::kFlagSecure);
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->LastError(), plat::net::kErrCertUnknownAuthority) << request->LastErrorText();
    EXPECT_EQ(request->StatusCode(), 0);
}

}  // namespace
