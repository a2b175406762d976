// The process cookie store: the cookie jar of the share handle, read and changed through an easy
// handle attached to it.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "curl_common.h"
#include "platform/net.h"

namespace plat::net::cookies {
namespace {

// Strips spaces, tabs, CR and LF from both ends; text made only of those becomes empty.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Only ASCII A-Z are lowered; every other byte, including UTF-8, is left as it is.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Text shorter than the prefix fails, because its terminating zero differs from the prefix byte at
// that place.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Always returns at least one part: empty text gives one empty part, and "a;;b" gives "a", "",
// "b".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The fresh handle shares the process jar, so the command changes the shared store and the handle
// can be cleaned up at once; with no handle the command is dropped without notice.
void SetList(const std::string& command) {
    CURL* handle = plat::curl::NewCookieHandle();
    if (!handle) return;
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, command.c_str());
    curl_easy_cleanup(handle);
}

bool HostMatches(const std::string& host, const std::string& domain, bool tailMatch) {
    if (host == domain) return true;
    return tailMatch && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// Cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx"; a cookie path ending in '/'
// matches any request path that starts with it.
bool PathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (cookiePath.empty() || cookiePath == "/") return true;
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
           requestPath[cookiePath.size()] == '/';
}

// Holds a parsed cookie-file line: the domain is lowercased with its leading dot removed, and an
// expiry of 0 marks a session cookie.
struct StoredCookie {
    std::string domain;
    bool tailMatch = false;
    std::string path;
    bool secure = false;
    long long expires = 0;
    std::string name;
    std::string value;
};

// Lines with fewer than six fields are rejected and a missing seventh field gives an empty value;
// "TRUE" is compared case-sensitively.
bool ParseNetscapeLine(const std::string& line, StoredCookie& cookie) {
    std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() < 6) return false;
    cookie.domain = fields[0];
    const std::string httpOnly = "#HttpOnly_";
    if (cookie.domain.compare(0, httpOnly.size(), httpOnly) == 0)
        cookie.domain = cookie.domain.substr(httpOnly.size());
    if (!cookie.domain.empty() && cookie.domain[0] == '.') cookie.domain = cookie.domain.substr(1);
    cookie.domain = Lower(cookie.domain);
    cookie.tailMatch = fields[1] == "TRUE";
    cookie.path = fields[2];
    cookie.secure = fields[3] == "TRUE";
    cookie.expires = std::atoll(fields[4].c_str());
    cookie.name = fields[5];
    cookie.value = fields.size() > 6 ? fields[6] : std::string();
    return true;
}

}  // namespace

// libcurl's own "Set-Cookie:" entry point knows no host, so a cookie without a domain attribute
// would match every host; the line is therefore turned into a cookie-file line for `host` here.
void Add(const std::string& host, const std::string& setCookieLine) {
    std::string text = Trim(setCookieLine);
    // 11 is the length of "Set-Cookie:".
    if (StartsWithNoCase(text, "Set-Cookie:")) text = Trim(text.substr(11));
    std::vector<std::string> parts = Split(text, ';');
    // parts[0] always exists because Split returns at least one part; a first part without '=' is
    // ignored.
    size_t equals = parts[0].find('=');
    if (equals == std::string::npos) return;
    std::string name = Trim(parts[0].substr(0, equals));
    std::string value = Trim(parts[0].substr(equals + 1));
    if (name.empty()) return;

    std::string requestHost = Lower(host);
    // Without a Domain attribute the cookie is host-only: the exact request host, with tail match
    // off.
    std::string domain = requestHost;
    bool tailMatch = false, secure = false, httpOnly = false, hasMaxAge = false;
    std::string path = "/";
    long long expires = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string attribute = Trim(parts[i]);
        size_t eq = attribute.find('=');
        std::string key = Lower(Trim(attribute.substr(0, eq)));
        std::string argument = eq == std::string::npos ? std::string() : Trim(attribute.substr(eq + 1));
        // A leading dot in the attribute is dropped, so "Domain=.example.com" and
        // "Domain=example.com" give the same cookie.
        if (key == "domain" && !argument.empty()) {
            std::string named = Lower(argument[0] == '.' ? argument.substr(1) : argument);
            // A server may only set cookies for its own domain or a parent of it.
            if (!HostMatches(requestHost, named, true)) return;
            domain = named;
            tailMatch = true;
        } else if (key == "path" && !argument.empty() && argument[0] == '/') {
            path = argument;
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            httpOnly = true;
        } else if (key == "max-age" && !argument.empty()) {
            // Max-Age=60 read at time T gives T+60; zero or a negative value gives 1, a time
            // already past, so the cookie is removed. Once Max-Age has been seen, later Expires
            // attributes are skipped.
            long long seconds = std::atoll(argument.c_str());
            expires = seconds <= 0 ? 1 : static_cast<long long>(std::time(nullptr)) + seconds;
            hasMaxAge = true;
        } else if (key == "expires" && !hasMaxAge) {
            // curl_getdate gives -1 for a date it cannot read, and the expiry is then left
            // unchanged.
            time_t when = curl_getdate(argument.c_str(), nullptr);
            if (when != -1) expires = when <= 0 ? 1 : static_cast<long long>(when);
        }
    }
    // For HttpOnly id=42 with Domain=example.com this gives "#HttpOnly_.example.com", "TRUE", "/",
    // "FALSE", "0", "id", "42" joined by tabs.
    std::string line = (httpOnly ? "#HttpOnly_" : "") + std::string(tailMatch ? "." : "") + domain +
                       "\t" + (tailMatch ? "TRUE" : "FALSE") + "\t" + path + "\t" +
                       (secure ? "TRUE" : "FALSE") + "\t" + std::to_string(expires) + "\t" + name +
                       "\t" + value;
    SetList(line);
}

void AddNetscapeLine(const std::string& line) {
    // Trailing line ends are removed and an empty line is never passed on.
    std::string clean = line;
    while (!clean.empty() && (clean.back() == '\n' || clean.back() == '\r')) clean.pop_back();
    if (!clean.empty()) SetList(clean);
}

std::vector<std::string> All() {
    // The list is empty when no handle can be made or the jar cannot be read.
    std::vector<std::string> lines;
    CURL* handle = plat::curl::NewCookieHandle();
    if (!handle) return lines;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
        for (curl_slist* item = list; item; item = item->next) lines.emplace_back(item->data);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(handle);
    return lines;
}

std::string HeaderFor(const std::string& url) {
    CrackedUrl target;
    if (!CrackUrl(url, target)) return std::string();
    std::string host = Lower(target.host);
    // The query and fragment are cut off, so "/a?x=1#f" is matched as "/a".
    std::string path = target.object.substr(0, target.object.find_first_of("?#"));
    const bool secure = target.scheme == "https";
    const long long now = static_cast<long long>(std::time(nullptr));

    std::vector<StoredCookie> matching;
    for (const std::string& line : All()) {
        StoredCookie cookie;
        if (!ParseNetscapeLine(line, cookie)) continue;
        if (!HostMatches(host, cookie.domain, cookie.tailMatch)) continue;
        if (!PathMatches(path, cookie.path)) continue;
        if (cookie.secure && !secure) continue;
        // An expiry of 0 marks a session cookie, which is always sent.
        if (cookie.expires != 0 && cookie.expires <= now) continue;
        matching.push_back(cookie);
    }
    // Longer paths first, as browsers order the Cookie header.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const StoredCookie& a, const StoredCookie& b) {
                         // The sort is stable, so cookies with paths of equal length keep the
                         // store's order.
                         return a.path.size() > b.path.size();
                     });
    std::string header;
    for (const StoredCookie& cookie : matching) {
        if (!header.empty()) header += "; ";
        // Gives for example "a=1; b=2", with no "Cookie:" prefix, or an empty string when nothing
        // matches.
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

void Clear() {
    // "ALL" removes every cookie in the shared jar, session cookies included.
    SetList("ALL");
}

}  // namespace plat::net::cookies
