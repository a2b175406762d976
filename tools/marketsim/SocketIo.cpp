/*
 * Thin wrappers over POSIX socket calls for the server's connections: a send loop that pushes a
 * whole buffer through partial writes, a loop that drains input until end of stream or error, and
 * a linger setting that turns the next close into a reset.
 */
#include "marketsim/SocketIo.h"

#include <sys/socket.h>

#include <cerrno>

namespace marketsim {

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            // A send interrupted by a signal is retried.
            if (errno == EINTR) continue;
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool SendAll(int fd, const std::string& bytes) {
    return SendAll(fd, bytes.data(), bytes.size());
}

void DiscardUntilClosed(int fd) {
    for (;;) {
        char sink[4096];
        const ssize_t received = ::recv(fd, sink, sizeof sink, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return;
    }
}

void AbortOnClose(int fd) {
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace marketsim
