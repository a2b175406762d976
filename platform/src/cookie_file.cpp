// Cookie files: the Netscape format that curl writes and browsers export, read by libcurl itself.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "curl_common.h"
#include "platform/net.h"

namespace plat::net::cookies {
namespace {

// A data line has seven tab-separated fields; "#HttpOnly_" marks a cookie line, not a comment.
bool IsCookieLine(const std::string& line) {
    const std::string httpOnly = "#HttpOnly_";
    if (line.empty() || (line[0] == '#' && line.compare(0, httpOnly.size(), httpOnly) != 0)) return false;
    int tabs = 0;
    for (char c : line)
        if (c == '\t') ++tabs;
    return tabs == 6;
}

// The format cannot hold a cookie without a domain (or a domain of just "."; the reader would take
// the next field for the domain) or with one that begins with '#' (the line would read as a
// comment): written out, such a cookie would load back as a different cookie or not at all.
bool CanWrite(const std::string& line) {
    const std::string httpOnly = "#HttpOnly_";
    const size_t domain = line.compare(0, httpOnly.size(), httpOnly) == 0 ? httpOnly.size() : 0;
    if (domain >= line.size() || line[domain] == '\t' || line[domain] == '#') return false;
    return line[domain] != '.' || (domain + 1 < line.size() && line[domain + 1] != '\t');
}

bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileLoad LoadFile(const std::string& path) {
    FileLoad load;
    std::ifstream file(path, std::ios::binary);
    struct stat info {};
    if (!file || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return load;
    load.readableByOthers = (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsCookieLine(line)) ++load.cookieLines;
    }
    if (file.bad()) return load;
    load.readable = true;
    if (load.cookieLines == 0) return load;

    CURL* handle = plat::curl::NewCookieHandle();
    if (!handle) return load;
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, path.c_str());
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "RELOAD");
    curl_easy_cleanup(handle);
    return load;
}

bool SaveFile(const std::string& path) {
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const std::string& line : All())
        if (CanWrite(line)) text += line + "\n";
    // Written beside the target and renamed over it, so a failed write leaves the old file whole.
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text);
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace plat::net::cookies
