/*
 * Wraps a platform HTTP session as a client that runs one request at a time and keeps a cookie jar
 * across requests. Request and PostFile check the address and take the request lock. They open a
 * connection and request through OpenRequest, add headers, send, and read the whole answer within
 * a size bound. They then decode gzip and merge Set-Cookie headers into the jar, and CloseRequest
 * drops the connection and request. The jar and its header text have their own lock, so
 * CookieHeader and CookieJar can be read during a request.
 */
#include "http/HttpClient.h"

#include <algorithm>
#include <cstring>

#include "http/GzipDecoder.h"
#include "platform/file_body.h"
#include "platform/fs.h"

namespace {

// The match is case-sensitive and includes the space after the colon.
const char kSetCookieMarker[] = "Set-Cookie: ";

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Only http and https are served; anything else is refused before the network is touched.
bool CrackHttpUrl(const char* url, plat::net::CrackedUrl& parts) {
    if (!url || !plat::net::CrackUrl(url, parts))
        return false;
    return parts.scheme == "http" || parts.scheme == "https";
}

// Every request skips the cache both ways and asks for a kept connection; https adds the secure
// flag.
unsigned RequestFlags(const plat::net::CrackedUrl& url) {
    unsigned flags = plat::net::kFlagReload | plat::net::kFlagNoCacheWrite |
                     plat::net::kFlagKeepConnection;
    if (url.scheme == "https")
        flags |= plat::net::kFlagSecure;
    return flags;
}

}  // namespace

CHttpClient::CHttpClient(const char* userAgent)
    : m_pSession(std::make_unique<plat::net::Session>(OrEmpty(userAgent))) {}

CHttpClient::~CHttpClient() { CloseRequest(); }

void CHttpClient::SetHeaders(const char* referer, const char* contentType,
                             const char* requestedWith) {
    // Requests read these on other threads; change them between requests only.
    std::lock_guard<std::mutex> lock(m_requestLock);
    m_strReferer = OrEmpty(referer);
    m_strContentType = OrEmpty(contentType);
    m_strRequestedWith = OrEmpty(requestedWith);
}

// Pairs are merged into the jar without removing earlier entries. The header text stays as given
// until a Set-Cookie answer rebuilds it.
void CHttpClient::SetCookies(const char* cookieText) {
    std::lock_guard<std::mutex> lock(m_jarLock);
    m_strCookieHeader = OrEmpty(cookieText);
    ParseCookieText(m_strCookieHeader);
}

std::string CHttpClient::CookieHeader() const {
    std::lock_guard<std::mutex> lock(m_jarLock);
    return m_strCookieHeader;
}

std::map<std::string, std::string> CHttpClient::CookieJar() const {
    std::lock_guard<std::mutex> lock(m_jarLock);
    return m_cookieJar;
}

// Verb and address are checked before the lock, so a bad call fails at once without waiting for a
// running request.
bool CHttpClient::Request(const char* verb, const char* url, const char* body,
                          std::string& answer, bool compressed) {
    answer.clear();
    plat::net::CrackedUrl parts;
    if (!verb || !CrackHttpUrl(url, parts))
        return false;

    std::lock_guard<std::mutex> lock(m_requestLock);
    bool done = false;
    try {
        done = SendAndRead(verb, parts, body, answer, compressed);
    } catch (...) {
        // A failure inside the transport fails this request only.
        done = false;
    }
    // CloseRequest runs whether the exchange succeeded, failed or threw, so the next call starts
    // with nothing open.
    CloseRequest();
    return done;
}

bool CHttpClient::PostFile(const char* filePath, const char* url, const char* head,
                           const char* tail, std::string& answer) {
    // The file is opened and sized before anything else; if either step fails, answer is left as
    // it was.
    plat::fs::InputFile file(OrEmpty(filePath));
    if (!file.IsOpen())
        return false;
    const int64_t fileLength = file.Size();
    if (fileLength < 0)
        return false;
    answer.clear();
    plat::net::CrackedUrl parts;
    if (!CrackHttpUrl(url, parts))
        return false;

    // The body streams the head text, then the file in kFileBlockBytes blocks, then the tail text.
    // Its total length goes to SendStreamed up front.
    plat::net::FileBody body(OrEmpty(head), file, uint64_t(fileLength), {OrEmpty(tail)},
                             kFileBlockBytes);
    const plat::net::Request::BodySource source = body.Source();

    std::lock_guard<std::mutex> lock(m_requestLock);
    bool done = false;
    try {
        done = PostAndRead(parts, body.TotalLength(), source, answer);
    } catch (...) {
        done = false;
    }
    CloseRequest();
    return done;
}

bool CHttpClient::SendAndRead(const char* verb, const plat::net::CrackedUrl& url,
                              const char* body, std::string& answer, bool compressed) {
    if (!OpenRequest(verb, url))
        return false;
    AddRequestHeaders(true, compressed);
    // A null body sends zero bytes. Otherwise strlen gives the length, so the body ends at its
    // first NUL.
    if (!m_pFile->Send(std::string(), body, body ? strlen(body) : 0))
        return false;

    std::string raw;
    if (!ReadAnswer(raw))
        return false;
    // Only TooLarge fails the request. A Damaged answer still yields what decoded before the
    // damage, and input without the gzip signature passes through unchanged.
    if (compressed) {
        std::string decoded;
        if (CGzipDecoder::Decode(raw.data(), raw.size(), decoded, kMaxAnswerBytes) ==
            CGzipDecoder::Status::TooLarge)
            return false;
        // Callers treat the answer as a C string; NULs inside it would hide what follows.
        decoded.erase(std::remove(decoded.begin(), decoded.end(), '\0'), decoded.end());
        answer = std::move(decoded);
    } else {
        answer = std::move(raw);
    }

    // Cookies are merged only after a full read, so a failed request leaves the jar unchanged.
    const std::string& headers = m_pFile->RawHeaders();
    if (headers.find(kSetCookieMarker) != std::string::npos)
        ParseSetCookie(headers);
    return true;
}

bool CHttpClient::PostAndRead(const plat::net::CrackedUrl& url, uint64_t totalLength,
                              const plat::net::Request::BodySource& body, std::string& answer) {
    if (!OpenRequest("POST", url))
        return false;
    AddRequestHeaders(false, true);
    if (!m_pFile->SendStreamed(totalLength, body))
        return false;

    std::string raw;
    if (!ReadAnswer(raw))
        return false;
    std::string decoded;
    if (CGzipDecoder::Decode(raw.data(), raw.size(), decoded, kMaxAnswerBytes) ==
        CGzipDecoder::Status::TooLarge)
        return false;
    // Assigning from c_str keeps the decoded answer only up to its first NUL. SendAndRead removes
    // NULs instead.
    answer.assign(decoded.c_str());

    const std::string& headers = m_pFile->RawHeaders();
    if (headers.find(kSetCookieMarker) != std::string::npos)
        ParseSetCookie(headers);
    return true;
}

// What opens stays in the members even when a later step fails; CloseRequest releases it
// afterwards.
bool CHttpClient::OpenRequest(const char* verb, const plat::net::CrackedUrl& url) {
    m_pConnection = m_pSession->Connect(url.host, url.port, url.scheme == "https");
    if (!m_pConnection)
        return false;
    m_pFile = m_pConnection->OpenRequest(verb, url.object, RequestFlags(url));
    if (!m_pFile)
        return false;
    // The platform request gets the same bound that ReadAnswer enforces.
    m_pFile->SetMaxAnswerBytes(kMaxAnswerBytes);
    return true;
}

void CHttpClient::AddRequestHeaders(bool withRequestedWith, bool compressed) {
    const auto addIfSet = [this](const char* name, const std::string& value) {
        if (!value.empty())
            m_pFile->AddHeader(std::string(name) + value, plat::net::HeaderMode::AddIfNew);
    };
    m_pFile->AddHeader("Accept: */*", plat::net::HeaderMode::AddIfNew);
    addIfSet("Referer: ", m_strReferer);
    addIfSet("Content-Type: ", m_strContentType);
    if (withRequestedWith)
        addIfSet("x-requested-with: ", m_strRequestedWith);
    // CookieHeader takes the jar lock. An empty jar sends no Cookie header.
    addIfSet("Cookie: ", CookieHeader());
    if (compressed) {
        m_pFile->AddHeader("Accept-Language: zh-cn", plat::net::HeaderMode::AddIfNew);
        m_pFile->AddHeader("Accept-Encoding: gzip, deflate", plat::net::HeaderMode::AddIfNew);
    }
}

// Reads the whole answer; more than kMaxAnswerBytes fails the request instead of cutting it.
bool CHttpClient::ReadAnswer(std::string& raw) {
    constexpr size_t kReadBlock = 65536;
    raw.clear();
    for (;;) {
        // For example, with raw already at kMaxAnswerBytes the chunk is 1 byte. Getting that byte
        // fails the read; getting 0 bytes succeeds with exactly the bound.
        size_t chunk = std::max(m_pFile->Available(), kReadBlock);
        // Reading one byte beyond the bound is enough to know the answer is too long.
        chunk = std::min(chunk, kMaxAnswerBytes + 1 - raw.size());
        const size_t before = raw.size();
        raw.resize(before + chunk);
        const size_t got = m_pFile->Read(&raw[before], chunk);
        raw.resize(before + got);
        if (raw.size() > kMaxAnswerBytes)
            return false;
        if (got == 0)
            return true;
    }
}

void CHttpClient::CloseRequest() {
    // The request is released before the connection it belongs to.
    m_pFile.reset();
    m_pConnection.reset();
}

// For example, "Set-Cookie: sid=ab; Path=/" followed by CR LF stores jar["sid"]="ab". A line
// without "=" after the marker is skipped.
void CHttpClient::ParseSetCookie(const std::string& rawHeaders) {
    const size_t markerLength = strlen(kSetCookieMarker);
    size_t lineStart = 0;
    // Only lines that end in CR LF count; the text after the last one is not a header line.
    for (size_t lineEnd; (lineEnd = rawHeaders.find("\r\n", lineStart)) != std::string::npos;
         lineStart = lineEnd + 2) {
        const std::string line = rawHeaders.substr(lineStart, lineEnd - lineStart);
        const size_t marker = line.find(kSetCookieMarker);
        if (marker == std::string::npos)
            continue;
        const size_t nameStart = marker + markerLength;
        const size_t equals = line.find('=', nameStart);
        if (equals == std::string::npos)
            continue;
        const size_t semicolon = line.find(';', equals + 1);
        const std::string value = semicolon == std::string::npos
                                      ? line.substr(equals + 1)
                                      : line.substr(equals + 1, semicolon - equals - 1);
        // The lock is taken per pair, so readers may see the jar updated before the header text is
        // rebuilt.
        std::lock_guard<std::mutex> lock(m_jarLock);
        m_cookieJar[line.substr(nameStart, equals - nameStart)] = value;
    }
    // The header is rebuilt even when no pair was found.
    std::lock_guard<std::mutex> lock(m_jarLock);
    BuildCookieHeader();
}

// Runs with the jar lock held.
void CHttpClient::BuildCookieHeader() {
    m_strCookieHeader.clear();
    // std::map iterates in name order. For example, {b:2, a:1} gives "a=1; b=2; ", and the trim
    // below cuts that to "a=1; b=2".
    for (const auto& [name, value] : m_cookieJar) {
        // A cookie that a server cleared (empty value) is left out.
        if (name.empty() || value.empty())
            continue;
        m_strCookieHeader += name + "=" + value + "; ";
    }
    const size_t keep = m_strCookieHeader.find_last_not_of("; ");
    m_strCookieHeader.erase(keep == std::string::npos ? 0 : keep + 1);
}

// Runs with the jar lock held. Pairs are separated by "; ".
void CHttpClient::ParseCookieText(const std::string& cookieText) {
    // For example, "a=1; b=2" stores a="1", drops "a=1; ", then stores b="2". When "=" is missing,
    // equals is npos, which is never below semicolon.
    std::string rest = cookieText;
    for (;;) {
        const size_t equals = rest.find('=');
        const size_t semicolon = rest.find(';');
        if (semicolon != std::string::npos) {
            // A part without "=" before its ";" holds no pair.
            if (equals < semicolon)
                m_cookieJar[rest.substr(0, equals)] =
                    rest.substr(equals + 1, semicolon - equals - 1);
            // The loop stops when nothing follows the ";" and its space, so a trailing ";" ends
            // parsing.
            if (semicolon + 2 >= rest.size())
                return;
            rest.erase(0, semicolon + 2);
        } else {
            if (equals != std::string::npos)
                m_cookieJar[rest.substr(0, equals)] = rest.substr(equals + 1);
            return;
        }
    }
}
