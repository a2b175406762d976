// Sessions, connections and requests over libcurl easy handles. Each request is one transfer on its
// own easy handle; the cookie store is the process-wide share handle (curl_common).
#include "platform/net.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "curl_common.h"

namespace plat::net {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Name of a header line "Name: value" (or "Name;" for an empty header).
std::string HeaderName(const std::string& line) {
    size_t end = line.find_first_of(":;");
    return Trim(line.substr(0, end));
}

std::string HeaderValue(const std::string& line) {
    size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
}

// Bytes that may not appear raw on a request line are sent percent-encoded, as browsers do. A "#"
// belongs to the object here (a token or id may hold one): escaped, it reaches the server instead of
// being taken for the start of a fragment and cut off with everything after it.
std::string EscapeRequestTarget(const std::string& object) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (object.empty() || object[0] != '/') out += '/';
    for (unsigned char c : object) {
        if (c <= 0x20 || c == 0x7F || c == '#') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct CurlUrl {
    CURLU* handle = curl_url();
    ~CurlUrl() { curl_url_cleanup(handle); }
    std::string Get(CURLUPart part, unsigned flags = 0) const {
        char* value = nullptr;
        std::string out;
        if (curl_url_get(handle, part, &value, flags) == CURLUE_OK && value) out = value;
        curl_free(value);
        return out;
    }
};

struct AnswerSink {
    std::string* body;
    size_t max;
    bool tooLarge = false;
};

size_t WriteAnswer(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<AnswerSink*>(context);
    size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->max) {
        sink->tooLarge = true;
        return 0;  // makes libcurl stop the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Keeps only the header block of the last answer: a status line starts a new block (interim 100
// answers, redirects and proxy CONNECT answers come before the final one).
size_t WriteHeader(char* data, size_t size, size_t count, void* context) {
    auto* raw = static_cast<std::string*>(context);
    size_t bytes = size * count;
    std::string line(data, bytes);
    if (line.compare(0, 5, "HTTP/") == 0) raw->clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    raw->append(line).append("\r\n");
    return bytes;
}

struct BodyPull {
    const Request::BodySource* source;
    uint64_t remaining;
    bool failed = false;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* context) {
    auto* pull = static_cast<BodyPull*>(context);
    size_t capacity = size * count;
    if (pull->remaining == 0) return 0;
    if (capacity > pull->remaining) capacity = static_cast<size_t>(pull->remaining);
    long got = (*pull->source)(buffer, capacity);
    // A source that fails or ends before the announced length would leave the server waiting.
    if (got <= 0 || static_cast<size_t>(got) > capacity) {
        pull->failed = true;
        return CURL_READFUNC_ABORT;
    }
    pull->remaining -= static_cast<uint64_t>(got);
    return static_cast<size_t>(got);
}

// Owning holders, so that every way out of a transfer frees the easy handle and the header list.
struct EasyHandleCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleCleanup>;

struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

// The address a request goes to: scheme and host of its connection, the port when it is not the
// scheme's default, then the escaped request target.
std::string RequestUrl(const Connection& connection, bool secure, const std::string& object) {
    std::string host = connection.Host();
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string url = std::string(secure ? "https://" : "http://") + host;
    if (connection.Port() != (secure ? 443 : 80)) url += ":" + std::to_string(connection.Port());
    return url + EscapeRequestTarget(object);
}

void SetTarget(CURL* handle, const std::string& url, const std::string& agent,
               const std::string& user, const std::string& password) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    if (!agent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    if (!user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
    }
}

// The header list is what the caller asked for; cookie lines go through CURLOPT_COOKIE so that
// libcurl sends them in one Cookie header together with the store's cookies. The object must
// outlive the transfer it is applied to.
class TransferHeaders {
public:
    void Add(const std::string& name, const std::string& line) {
        if (SameName(name, "Cookie")) {
            std::string value = HeaderValue(line);
            if (value.empty()) return;
            if (!m_cookieText.empty()) m_cookieText += "; ";
            m_cookieText += value;
            return;
        }
        m_hasContentType |= SameName(name, "Content-Type");
        m_hasExpect |= SameName(name, "Expect");
        m_hasProxyConnection |= SameName(name, "Proxy-Connection");
        Append(line.c_str());
    }

    void ApplyTo(CURL* handle) {
        // An empty header removes what libcurl would add by itself: its default form content type
        // for POST, "Expect: 100-continue" for large bodies and "Proxy-Connection" through a proxy.
        if (!m_hasContentType) Append("Content-Type:");
        if (!m_hasExpect) Append("Expect:");
        if (!m_hasProxyConnection) Append("Proxy-Connection:");
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_list.get());
        if (!m_cookieText.empty()) curl_easy_setopt(handle, CURLOPT_COOKIE, m_cookieText.c_str());
    }

private:
    void Append(const char* line) {
        // libcurl returns the list's head, a new one only when the list was empty.
        curl_slist* head = curl_slist_append(m_list.get(), line);
        if (head && head != m_list.get()) m_list.reset(head);
    }

    HeaderList m_list;
    std::string m_cookieText;
    bool m_hasContentType = false;
    bool m_hasExpect = false;
    bool m_hasProxyConnection = false;
};

// Verb and body: a streamed body is pulled through `pull`, a whole one is sent as given.
void SetBody(CURL* handle, const std::string& verb, const char* body, size_t bodyLength,
             BodyPull* pull) {
    const bool isPost = verb == "POST";
    if (pull) {
        const auto total = static_cast<curl_off_t>(pull->remaining);
        if (verb == "PUT") {
            curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, total);
        } else {
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, total);
            if (!isPost) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
        }
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(handle, CURLOPT_READDATA, pull);
    } else if (isPost || bodyLength > 0) {
        // A POST always carries its body, an empty one as "Content-Length: 0".
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body);
        if (!isPost) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
    } else if (verb == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
}

void SetAnswerSinks(CURL* handle, AnswerSink& sink, std::string& rawHeaders) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &rawHeaders);
}

int ResponseStatus(CURL* handle) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

std::string FinalAddress(CURL* handle) {
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        return effective;
    return std::string();
}

struct TransferFailure {
    int error;
    std::string text;
};

// Our own stops (answer too large, body source failed) come first: libcurl reports them only as
// an aborted write or read.
TransferFailure DescribeFailure(CURLcode result, const char* errorText, const AnswerSink& sink,
                                const BodyPull& pull) {
    if (sink.tooLarge)
        return {kErrAnswerTooLarge, "answer larger than " + std::to_string(sink.max) + " bytes"};
    if (pull.failed) return {kErrConnectionAborted, "request body source failed"};
    return {plat::curl::ErrorNumber(result, errorText),
            errorText[0] ? errorText : curl_easy_strerror(result)};
}

}  // namespace

bool CrackUrl(const std::string& url, CrackedUrl& out) {
    CurlUrl parsed;
    if (!parsed.handle) return false;
    // Everything from the first "#" on stays part of the object, exactly as written.
    const size_t hash = url.find('#');
    const std::string beforeHash = url.substr(0, hash);
    if (curl_url_set(parsed.handle, CURLUPART_URL, beforeHash.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) != CURLUE_OK)
        return false;
    CrackedUrl cracked;
    cracked.scheme = parsed.Get(CURLUPART_SCHEME);
    cracked.host = parsed.Get(CURLUPART_HOST);
    if (cracked.scheme.empty() || cracked.host.empty()) return false;
    if (cracked.host.size() > 2 && cracked.host.front() == '[' && cracked.host.back() == ']')
        cracked.host = cracked.host.substr(1, cracked.host.size() - 2);
    std::string port = parsed.Get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    cracked.port = port.empty() ? 0 : std::atoi(port.c_str());
    cracked.user = parsed.Get(CURLUPART_USER, CURLU_URLDECODE);
    cracked.password = parsed.Get(CURLUPART_PASSWORD, CURLU_URLDECODE);
    cracked.object = parsed.Get(CURLUPART_PATH);
    if (cracked.object.empty()) cracked.object = "/";
    std::string query = parsed.Get(CURLUPART_QUERY);
    if (!query.empty()) cracked.object += "?" + query;
    if (hash != std::string::npos) cracked.object += url.substr(hash);
    out = cracked;
    return true;
}

int CheckUrl(const std::string& url) {
    CrackedUrl cracked;
    if (!CrackUrl(url, cracked)) return kErrBadUrl;
    if (cracked.scheme != "http" && cracked.scheme != "https") return kErrUnrecognizedScheme;
    return kOk;
}

// ---- Session and connection ----

Session::Session(std::string agent, std::string proxy)
    : m_agent(std::move(agent)), m_proxy(std::move(proxy)) {}

std::unique_ptr<Connection> Session::Connect(const std::string& host, int port, bool secure,
                                             const std::string& user,
                                             const std::string& password) const {
    if (port == 0) port = secure ? 443 : 80;
    return std::unique_ptr<Connection>(new Connection(*this, host, port, secure, user, password));
}

std::string Session::Proxy() const {
    return plat::curl::ProxyFor(m_proxy);
}

Connection::Connection(const Session& session, std::string host, int port, bool secure,
                       std::string user, std::string password)
    : m_session(session),
      m_host(std::move(host)),
      m_port(port),
      m_secure(secure),
      m_user(std::move(user)),
      m_password(std::move(password)) {}

std::unique_ptr<Request> Connection::OpenRequest(const std::string& verb, const std::string& object,
                                                 unsigned flags) {
    return std::unique_ptr<Request>(new Request(*this, verb.empty() ? "GET" : verb, object, flags));
}

// ---- Request ----

Request::Request(const Connection& connection, std::string verb, std::string object,
                 unsigned flags)
    : m_connection(connection), m_verb(std::move(verb)), m_object(std::move(object)),
      m_flags(flags) {}

Request::~Request() = default;

void Request::AddHeader(const std::string& line, HeaderMode mode) {
    std::string clean = line;
    while (!clean.empty() && (clean.back() == '\n' || clean.back() == '\r')) clean.pop_back();
    std::string name = HeaderName(clean);
    if (name.empty()) return;
    auto sameName = [&](const Header& header) { return SameName(header.name, name); };
    switch (mode) {
    case HeaderMode::Add:
        break;
    case HeaderMode::AddIfNew:
        if (std::any_of(m_headers.begin(), m_headers.end(), sameName)) return;
        break;
    case HeaderMode::Replace:
        m_headers.erase(std::remove_if(m_headers.begin(), m_headers.end(), sameName),
                        m_headers.end());
        break;
    }
    m_headers.push_back(Header{name, clean});
}

void Request::AddHeaders(const std::string& block, HeaderMode mode) {
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        if (!Trim(line).empty()) AddHeader(line, mode);
        start = end + 1;
    }
}

void Request::SetMaxAnswerBytes(size_t bytes) {
    m_maxAnswer = bytes;
}

bool Request::Send(const std::string& extraHeaders, const char* body, size_t bodyLength) {
    // Headers given with the send replace same-named ones, so sending again adds no duplicates.
    AddHeaders(extraHeaders, HeaderMode::Replace);
    return Perform(body ? body : "", body ? bodyLength : 0, nullptr, 0);
}

bool Request::SendStreamed(uint64_t totalLength, const BodySource& source) {
    return Perform(nullptr, 0, &source, totalLength);
}

size_t Request::Read(char* buffer, size_t capacity) {
    size_t count = std::min(capacity, Available());
    if (count) std::memcpy(buffer, m_body.data() + m_readPos, count);
    m_readPos += count;
    return count;
}

bool Request::Perform(const char* body, size_t bodyLength, const BodySource* source,
                      uint64_t totalLength) {
    m_lastError = 0;
    m_lastErrorText.clear();
    m_status = 0;
    m_rawHeaders.clear();
    m_body.clear();
    m_readPos = 0;
    m_effectiveUrl.clear();

    // What the transfer points at is declared before the handle, so it outlives the cleanup.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    TransferHeaders headers;
    BodyPull pull{source, totalLength};
    AnswerSink sink{&m_body, m_maxAnswer};
    EasyHandle handle(plat::curl::NewTransfer());
    if (!handle) {
        m_lastError = kErrInternal;
        m_lastErrorText = "no transfer handle";
        return false;
    }
    const Session& session = m_connection.GetSession();
    plat::curl::ApplyCommonOptions(handle.get(), session.Proxy(), (m_flags & kFlagNoCookies) == 0,
                                   errorBuffer);

    const bool secure = m_connection.Secure() || (m_flags & kFlagSecure);
    SetTarget(handle.get(), RequestUrl(m_connection, secure, m_object), session.Agent(),
              m_connection.m_user, m_connection.m_password);

    for (const Header& header : m_headers) headers.Add(header.name, header.line);
    headers.ApplyTo(handle.get());

    SetBody(handle.get(), m_verb, body, bodyLength, source ? &pull : nullptr);

    SetAnswerSinks(handle.get(), sink, m_rawHeaders);

    CURLcode result = curl_easy_perform(handle.get());
    m_status = ResponseStatus(handle.get());
    m_effectiveUrl = FinalAddress(handle.get());
    if (result == CURLE_OK) return true;

    TransferFailure failure = DescribeFailure(result, errorBuffer, sink, pull);
    m_lastError = failure.error;
    m_lastErrorText = std::move(failure.text);
    m_body.clear();
    return false;
}

}  // namespace plat::net
