/*
 * Carries out one HTTP request per SendRequest call over the session from InternetSession::Get.
 * SendRequest checks the method and URL, connects, and opens a request with reload and
 * keep-connection flags. It then adds the header blocks and hands over to Exchange. Exchange
 * sends, accepts only status 200, and reads the body through ReadBody. Per-request header lines
 * are cleared once the guard is set up, and any exception becomes a failed result.
 */
#include "HttpClient.h"

#include <memory>

#include "InternetSession.h"
#include "TraceLog.h"
#include "platform/net.h"
#include "platform/text.h"

namespace {

// Sizes of the parts of a URL that the client accepts, terminating NUL included.
constexpr size_t kHostCapacity = 256;
constexpr size_t kUserCapacity = 260;
constexpr size_t kPasswordCapacity = 260;
constexpr size_t kPathCapacity = 2048;

bool CrackRequestUrl(const std::u16string& url, plat::net::CrackedUrl& parts) {
    if (!plat::net::CrackUrl(plat::text::Utf16ToUtf8(url), parts))
        return false;
    // Only HTTP is spoken here; an address of another scheme cannot be served.
    if (parts.scheme != "http" && parts.scheme != "https")
        return false;
    // Each capacity counts a terminating NUL, so lengths must stay strictly below it. A host of
    // 255 characters passes; one of 256 is refused.
    return parts.host.size() < kHostCapacity && parts.user.size() < kUserCapacity &&
           parts.password.size() < kPasswordCapacity && parts.object.size() < kPathCapacity;
}

// Reads the whole answer body.
std::string ReadBody(plat::net::Request& request) {
    std::string body;
    for (;;) {
        // The buffer grows by what Available reports and is cut back to what Read delivered.
        // Reading stops when nothing more is available or a read yields nothing.
        const size_t available = request.Available();
        if (available == 0)
            return body;
        const size_t before = body.size();
        body.resize(before + available);
        const size_t got = request.Read(&body[before], available);
        body.resize(before + got);
        if (got == 0)
            return body;
    }
}

}  // namespace

HttpClient::HttpClient()
    : m_postHeaders(u"Content-Type: application/x-www-form-urlencoded\r\n") {}

int HttpClient::SendRequest(int method, const char16_t* url, const char16_t* data, bool encode,
                            std::u16string& answer) try {
    if (!url)
        return kUnusable;
    // Header lines belong to this one request, whatever its outcome.
    struct ClearLines {
        std::vector<std::u16string>& lines;
        ~ClearLines() { lines.clear(); }
    } clearLines{m_headerLines};

    // This check runs after the guard is set up, so a bad method still clears the header lines.
    if (method != kPost && method != kGet)
        return kUnusable;
    const bool isGet = method == kGet;
    plat::net::CrackedUrl parts;
    if (!CrackRequestUrl(url, parts))
        return kUnusable;

    plat::net::Session* session = InternetSession::Get();
    std::unique_ptr<plat::net::Connection> connection;
    // When the session could not be opened, no connection is made and the failure is traced with
    // the internal error code.
    if (session)
        connection = session->Connect(parts.host, parts.port, parts.scheme == "https",
                                      parts.user, parts.password);
    if (!connection) {
        TraceLog::Write(u"Connection fail,err=%d", int(plat::net::kErrInternal));
        return kFailed;
    }
    // The caller's m_openFlags are combined with reload and keep-connection. An https address also
    // gets the secure flag.
    unsigned flags = m_openFlags | plat::net::kFlagReload | plat::net::kFlagKeepConnection;
    if (parts.scheme == "https")
        flags |= plat::net::kFlagSecure;
    std::unique_ptr<plat::net::Request> request =
        connection->OpenRequest(isGet ? "GET" : "POST", parts.object, flags);
    if (!request)
        return kFailed;
    AddHeaderLines(*request);
    // A GET never builds a body, so `data` and `encode` are ignored for it.
    return Exchange(*request, isGet ? std::string() : RequestBody(data, encode), isGet, answer);
} catch (...) {
    // Nothing escapes to the caller: a failure inside the transport fails the request.
    return kFailed;
}

std::string HttpClient::RequestBody(const char16_t* data, bool encode) {
    // Null or empty data gives an empty body, which Exchange sends as a null pointer with size 0.
    if (!data || !*data)
        return std::string();
    // Encoding works on the ANSI bytes of the text, not on its UTF-16 units.
    const std::string body = plat::text::Utf16ToAnsi(data);
    // Markup is sent as it is.
    return encode && data[0] != u'<' ? FormEncodePairs(body) : body;
}

void HttpClient::AddHeaderLines(plat::net::Request& request) const {
    // The extra header block goes first, then the per-request lines, all in Add mode.
    if (!m_extraHeaders.empty())
        request.AddHeaders(plat::text::Utf16ToAnsi(m_extraHeaders), plat::net::HeaderMode::Add);
    for (const std::u16string& line : m_headerLines)
        request.AddHeaders(plat::text::Utf16ToAnsi(line), plat::net::HeaderMode::Add);
}

int HttpClient::Exchange(plat::net::Request& request, const std::string& body, bool isGet,
                         std::u16string& answer) const {
    // Only a POST carries m_postHeaders. A GET is sent with the added header lines alone.
    const bool sent =
        isGet ? request.Send()
              : request.Send(plat::text::Utf16ToAnsi(m_postHeaders),
                             body.empty() ? nullptr : body.data(), body.size());
    if (!sent) {
        // Certificate errors fail like any other: the request is never repeated unchecked.
        TraceLog::Write(u"HttpSendRequest Failed,err=%d", request.LastError());
        return kFailed;
    }
    const int status = request.StatusCode();
    // Any status other than 200, other 2xx codes included, fails the request.
    if (status != 200) {
        TraceLog::Write(u"HTTP error,statuscode=%d", status);
        return kFailed;
    }
    const std::string bytes = ReadBody(request);
    // An empty body still returns kSent but leaves `answer` as it was. Callers that start with an
    // empty answer can therefore test for emptiness.
    if (!bytes.empty())
        answer = plat::text::AnsiToUtf16(bytes);
    return kSent;
}
