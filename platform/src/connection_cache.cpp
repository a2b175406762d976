// The idle handles (and with them their open connections), by the server they talked to.
#include "connection_cache.h"

#include <chrono>
#include <list>
#include <mutex>
#include <utility>

#include "curl_common.h"

namespace plat::curl {
namespace {

using Clock = std::chrono::steady_clock;

// Enough for the few servers a publish talks to, a handle or two each; an idle connection older
// than libcurl's own reuse limit is closed rather than kept.
constexpr size_t kMaxIdleHandles = 12;
constexpr auto kMaxIdleTime = std::chrono::seconds(110);

struct IdleHandle {
    std::string key;
    CURL* handle;
    Clock::time_point since;
};

class IdleHandles {
public:
    CURL* Take(const std::string& key) {
        std::list<IdleHandle> expired;
        CURL* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const Clock::time_point now = Clock::now();
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                auto next = std::next(it);
                if (now - it->since > kMaxIdleTime)
                    expired.splice(expired.end(), m_idle, it);
                else if (!found && it->key == key) {
                    found = it->handle;
                    m_idle.erase(it);
                }
                it = next;
            }
        }
        // Closing connections may wait on the network: never under the lock.
        for (const IdleHandle& idle : expired) curl_easy_cleanup(idle.handle);
        return found;
    }

    // The most recently used handles are kept; beyond the bound the oldest are closed.
    void Give(std::string key, CURL* handle) {
        std::list<IdleHandle> surplus;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_idle.push_front(IdleHandle{std::move(key), handle, Clock::now()});
            while (m_idle.size() > kMaxIdleHandles) surplus.splice(surplus.end(), m_idle, std::prev(m_idle.end()));
        }
        for (const IdleHandle& idle : surplus) curl_easy_cleanup(idle.handle);
    }

private:
    std::mutex m_mutex;
    std::list<IdleHandle> m_idle;  // most recently used first
};

// Never destroyed: transfers of any thread may still hand handles back during process exit.
IdleHandles& Idle() {
    static IdleHandles* const idle = new IdleHandles;
    return *idle;
}

}  // namespace

BorrowedTransfer::BorrowedTransfer(std::string key) : m_key(std::move(key)), m_handle(Idle().Take(m_key)) {
    if (!m_handle) m_handle = NewTransfer();
}

BorrowedTransfer::~BorrowedTransfer() {
    if (!m_handle) return;
    // The list of cookie files is freed first: a reset forgets it without freeing it. Without a
    // file the handle lets go of the shared cookies, which the share keeps.
    curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, nullptr);
    // Cleared options drop every pointer into the finished request (buffers, header list,
    // callbacks' data); the connection, the DNS cache and the share stay with the handle.
    curl_easy_reset(m_handle);
    Idle().Give(std::move(m_key), m_handle);
}

std::string TransferKey(const std::string& origin, const std::string& proxy, bool cookies,
                        const std::string& user) {
    // Tabs cannot occur in any of the parts, so the joined key is unambiguous.
    return origin + "\t" + proxy + "\t" + (cookies ? "cookies" : "no-cookies") + "\t" + user;
}

}  // namespace plat::curl
