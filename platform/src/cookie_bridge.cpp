// The browser's cookies as last copied into the process store, and the copy of what changed.
#include "cookie_bridge.h"

#include <map>
#include <mutex>

#include "platform/net.h"

namespace plat::browser::cookie_bridge {
namespace {

const char kHttpOnlyPrefix[] = "#HttpOnly_";

std::mutex g_mutex;
// Cookie (domain, path, name) -> its whole line when last copied.
std::map<std::string, std::string> g_copied;

std::string WithoutHttpOnlyPrefix(const std::string& line) {
    const std::string prefix = kHttpOnlyPrefix;
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

// Fields of a cookie-file line: domain, tail match, path, secure, expiry, name, value.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The store tells cookies apart by domain, path and name; so does the bridge.
std::string Identity(const std::string& line) {
    const std::vector<std::string> fields = Fields(WithoutHttpOnlyPrefix(line));
    if (fields.size() < 6) return std::string();
    return fields[0] + "\t" + fields[2] + "\t" + fields[5];
}

// The same cookie, expired: adding it removes the cookie from the store.
std::string Expired(const std::string& line) {
    std::vector<std::string> fields = Fields(line);
    fields[4] = "1";
    std::string expired;
    for (size_t i = 0; i < fields.size(); ++i) expired += (i ? "\t" : "") + fields[i];
    return expired;
}

}  // namespace

void CarryChanges(const std::vector<std::string>& browserCookies) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::map<std::string, std::string> now;
    for (const std::string& line : browserCookies) {
        const std::string identity = Identity(line);
        if (!identity.empty()) now[identity] = line;
    }
    for (const auto& [identity, line] : g_copied)
        if (now.find(identity) == now.end()) net::cookies::AddNetscapeLine(Expired(line));
    for (const auto& [identity, line] : now) {
        const auto before = g_copied.find(identity);
        if (before == g_copied.end() || before->second != line) net::cookies::AddNetscapeLine(line);
    }
    g_copied = std::move(now);
}

void Forget() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_copied.clear();
}

}  // namespace plat::browser::cookie_bridge
