// The process-wide share handle and the options every transfer carries.
#include "curl_common.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/net.h"
#include "platform/transfers.h"

namespace plat::curl {
namespace {

std::atomic<long> g_connectSeconds{60};
std::atomic<long> g_idleSeconds{60};
std::atomic<bool> g_transfersAborted{false};

// Progress check of every transfer: a non-zero answer makes libcurl end the transfer.
int AbortCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return TransfersAborted() ? 1 : 0;
}

// libcurl asks for a lock per kind of shared data; one mutex per kind lets cookie and DNS users
// proceed independently.
std::mutex g_locks[CURL_LOCK_DATA_LAST];

void LockShared(CURL*, curl_lock_data data, curl_lock_access, void*) {
    g_locks[data].lock();
}

void UnlockShared(CURL*, curl_lock_data data, void*) {
    g_locks[data].unlock();
}

CURLSH* CreateShare() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = curl_share_init();
    if (!share) return nullptr;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShared);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShared);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return share;
}

bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

}  // namespace

CURLSH* Share() {
    static CURLSH* const share = CreateShare();
    return share;
}

bool TransfersAborted() {
    return g_transfersAborted.load();
}

CURL* NewTransfer() {
    Share();  // makes sure curl_global_init ran first
    return curl_easy_init();
}

CURL* NewCookieHandle() {
    CURL* handle = NewTransfer();
    if (!handle) return nullptr;
    curl_easy_setopt(handle, CURLOPT_SHARE, Share());
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    return handle;
}

std::string ProxyFor(const std::string& configured) {
    if (!configured.empty()) return configured;
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return std::string();
}

void ApplyCommonOptions(CURL* handle, const std::string& proxy, bool cookies, char* errorBuffer) {
    errorBuffer[0] = '\0';
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    // "Nothing received for the idle time" is libcurl's low-speed check at one byte per second.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, g_idleSeconds.load());
    // HTTP/1.1 only: callers read raw header lines as written ("Set-Cookie: "), which HTTP/2
    // would hand over in lower case.
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Answers reach callers exactly as the server encoded them.
    curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // Always set the proxy explicitly so libcurl's own environment handling (per scheme, no_proxy)
    // never applies: the one proxy serves every scheme and every host, loopback names included.
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, AbortCheck);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (cookies) {
        curl_easy_setopt(handle, CURLOPT_SHARE, Share());
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    }
}

int ErrorNumber(CURLcode code, const char* errorText) {
    using namespace plat::net;
    switch (code) {
    case CURLE_OK:
        return kOk;
    case CURLE_OPERATION_TIMEDOUT:
        return kErrTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kErrNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kErrCannotConnect;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        return kErrConnectionAborted;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kErrUnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
        return kErrBadUrl;
    case CURLE_TOO_MANY_REDIRECTS:
        return kErrRedirectFailed;
    case CURLE_SSL_INVALIDCERTSTATUS:
        return kErrCertRevocation;
    case CURLE_PEER_FAILED_VERIFICATION:
        if (Contains(errorText, "revoked") || Contains(errorText, "revocation"))
            return kErrCertRevocation;
        if (Contains(errorText, "subject name") || Contains(errorText, "does not match") ||
            Contains(errorText, "mismatch"))
            return kErrCertNameMismatch;
        return kErrCertUnknownAuthority;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CACERT_BADFILE:
        return kErrSecureChannel;
    default:
        return kErrInternal;
    }
}

}  // namespace plat::curl

namespace plat::net {

void AbortAllTransfers() {
    plat::curl::g_transfersAborted.store(true);
}

void AllowTransfers() {
    plat::curl::g_transfersAborted.store(false);
}

bool TransfersAborted() {
    return plat::curl::TransfersAborted();
}

void SetTimeouts(long connectSeconds, long idleSeconds) {
    plat::curl::g_connectSeconds.store(connectSeconds);
    plat::curl::g_idleSeconds.store(idleSeconds);
}

}  // namespace plat::net
