// A bare HTTP client over a loopback socket, so the tests see exactly the bytes the server sends.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace marketsim_test {

struct RawAnswer {
    bool complete = false;       // headers and the whole announced body arrived
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;            // as received (not decompressed)
    std::size_t announcedLength = 0;

    std::string Header(const std::string& name) const {
        for (const auto& header : headers)
            if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return header.second;
        return std::string();
    }
    std::vector<std::string> HeaderValues(const std::string& name) const {
        std::vector<std::string> values;
        for (const auto& header : headers)
            if (strcasecmp(header.first.c_str(), name.c_str()) == 0) values.push_back(header.second);
        return values;
    }
};

class RawClient {
public:
    // `timeoutMs` bounds each wait for bytes: a safety net by default (a server that never answers
    // fails the test instead of hanging it), short where a test expects silence.
    explicit RawClient(uint16_t port, int timeoutMs = 30000) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_connected; }

    bool Send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            done += static_cast<std::size_t>(sent);
        }
        return true;
    }

    // Reads one answer; an interim "100 Continue" answer is returned like any other.
    RawAnswer ReadAnswer() {
        RawAnswer answer;
        std::size_t headEnd;
        while ((headEnd = m_pending.find("\r\n\r\n")) == std::string::npos)
            if (!Receive()) return answer;
        const std::string head = m_pending.substr(0, headEnd);
        m_pending.erase(0, headEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        const std::string statusLine = head.substr(0, lineEnd);
        if (statusLine.compare(0, 9, "HTTP/1.1 ") != 0) return answer;
        answer.status = std::atoi(statusLine.c_str() + 9);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            answer.headers.emplace_back(line.substr(0, colon), value);
        }
        const std::string length = answer.Header("Content-Length");
        answer.announcedLength = length.empty() ? 0 : std::stoul(length);
        while (m_pending.size() < answer.announcedLength)
            if (!Receive()) break;
        const std::size_t take = std::min(answer.announcedLength, m_pending.size());
        answer.body = m_pending.substr(0, take);
        m_pending.erase(0, take);
        answer.complete = answer.body.size() == answer.announcedLength;
        return answer;
    }

    // True when the server has closed the connection and sent nothing more.
    bool PeerClosed() {
        if (!m_pending.empty()) return false;
        char byte;
        const ssize_t received = ::recv(m_fd, &byte, 1, 0);
        m_lastError = received < 0 ? errno : 0;
        return received == 0;
    }

    // How the last read that got nothing ended: 0 when the server closed the connection in order,
    // EAGAIN (or EWOULDBLOCK) when the wait timed out, ECONNRESET when the server aborted it.
    int LastError() const { return m_lastError; }

private:
    bool Receive() {
        char buffer[16384];
        const ssize_t received = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (received <= 0) {
            m_lastError = received < 0 ? errno : 0;
            return false;
        }
        m_pending.append(buffer, static_cast<std::size_t>(received));
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    int m_lastError = 0;
    std::string m_pending;
};

}  // namespace marketsim_test
