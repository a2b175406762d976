// A TLS front for the simulator on loopback: every connection a client opens to it is one TLS
// session, passed on byte for byte over a connection of its own to the simulator. Pointing the
// process's proxy at it ("https://127.0.0.1:<port>") puts a TLS handshake on every connection the
// program opens, as the real marketplace does.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace bench_support {

class TlsFront {
public:
    TlsFront() = default;
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;
    ~TlsFront() { Stop(); }

    // Listens on an ephemeral loopback port with the certificate and key (PEM files) and passes
    // each session on to the loopback port `backend`.
    bool Start(const std::string& certificate, const std::string& key, uint16_t backend) {
        // A client that goes away mid-answer ends its session, not the process.
        ::signal(SIGPIPE, SIG_IGN);
        m_backend = backend;
        m_context = SSL_CTX_new(TLS_server_method());
        if (!m_context || SSL_CTX_use_certificate_file(m_context, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_context, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return false;
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 64) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { AcceptLoop(); });
        return true;
    }

    void Stop() {
        if (m_listen >= 0) ::shutdown(m_listen, SHUT_RDWR);
        if (m_acceptor.joinable()) m_acceptor.join();
        if (m_listen >= 0) ::close(m_listen);
        m_listen = -1;
        {
            // Wakes the sessions still relaying; the others have closed their sockets already.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Session& session : m_sessions)
                if (!session.done) ::shutdown(session.client, SHUT_RDWR);
        }
        for (Session& session : m_sessions) session.thread.join();
        m_sessions.clear();
        if (m_context) SSL_CTX_free(m_context);
        m_context = nullptr;
    }

    uint16_t Port() const { return m_port; }
    std::string ProxyUrl() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    // TLS handshakes begun: one per connection a client opened.
    size_t Handshakes() const { return m_handshakes.load(); }

private:
    struct Session {
        int client;
        bool done = false;
        std::thread thread;
    };

    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    void AcceptLoop() {
        for (;;) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sessions.push_back(Session{client, false, std::thread()});
            Session* session = &m_sessions.back();
            session->thread = std::thread([this, session] { Relay(*session); });
        }
    }

    void Relay(Session& session) {
        const int client = session.client;
        SSL* tls = SSL_new(m_context);
        SSL_set_fd(tls, client);
        ++m_handshakes;
        const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Bytes go on as they come: Nagle's wait for an acknowledgement would stall each answer.
        const int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        ::setsockopt(backend, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const sockaddr_in address = Loopback(m_backend);
        if (SSL_accept(tls) == 1 &&
            ::connect(backend, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            Pump(tls, client, backend);
        SSL_shutdown(tls);
        SSL_free(tls);
        ::close(backend);
        std::lock_guard<std::mutex> lock(m_mutex);
        ::close(client);
        session.done = true;
    }

    // Passes bytes both ways until either side ends.
    static void Pump(SSL* tls, int client, int backend) {
        char buffer[16384];
        for (;;) {
            if (SSL_pending(tls) == 0) {
                pollfd fds[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0) return;
                if (fds[1].revents != 0) {
                    const ssize_t got = ::recv(backend, buffer, sizeof buffer, 0);
                    if (got <= 0 || SSL_write(tls, buffer, int(got)) <= 0) return;
                }
                if (fds[0].revents == 0) continue;
            }
            const int got = SSL_read(tls, buffer, sizeof buffer);
            if (got <= 0) return;
            for (int sent = 0; sent < got;) {
                const ssize_t n = ::send(backend, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (n <= 0) return;
                sent += int(n);
            }
        }
    }

    SSL_CTX* m_context = nullptr;
    int m_listen = -1;
    uint16_t m_port = 0;
    uint16_t m_backend = 0;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::list<Session> m_sessions;
    std::atomic<size_t> m_handshakes{0};
};

}  // namespace bench_support
