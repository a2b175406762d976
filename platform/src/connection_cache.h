// Connections kept open between requests. libcurl keeps a finished transfer's connection alive in
// the easy handle that made it; keeping idle handles here, by the server they talked to, lets the
// next request to that server borrow one and send over the same connection instead of opening a
// new one (and on https doing a new handshake). A handle is lent to one transfer at a time, so
// requests of several threads never share a connection; several requests to one server at the
// same time each get a handle (and connection) of their own.
#pragma once
#ifndef ORNAVEL_PLATFORM_BUILD
#error "connection_cache.h is private to the platform library"
#endif
#include <curl/curl.h>

#include <string>

namespace plat::curl {

class BorrowedTransfer {
public:
    // `key` names everything a kept connection must match to be used again: scheme, host and
    // port, proxy, the cookie setting and the login. A handle with no connection kept for it is
    // made new (after the process-wide libcurl set-up).
    explicit BorrowedTransfer(std::string key);
    // Hands the handle back with its options cleared and its connection kept open.
    ~BorrowedTransfer();
    BorrowedTransfer(const BorrowedTransfer&) = delete;
    BorrowedTransfer& operator=(const BorrowedTransfer&) = delete;

    // Null when no handle could be made.
    CURL* Handle() const { return m_handle; }

private:
    std::string m_key;
    CURL* m_handle;
};

// The key of a transfer to `origin` ("scheme://host:port") with these settings.
std::string TransferKey(const std::string& origin, const std::string& proxy, bool cookies,
                        const std::string& user);

}  // namespace plat::curl
