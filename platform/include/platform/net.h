// HTTP for the program, the library and the login browser: sessions, connections and requests in
// the shape the callers were designed around, over libcurl easy handles that share one cookie store.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::net {

// Error numbers callers see (same numbers as the Windows internet layer).
enum Error : int {
    kOk = 0,
    kErrTimeout = 12002,
    kErrInternal = 12004,
    kErrBadUrl = 12005,
    kErrUnrecognizedScheme = 12006,
    kErrNameNotResolved = 12007,
    kErrCertNameMismatch = 12038,
    kErrCannotConnect = 12029,
    kErrConnectionAborted = 12030,
    kErrCertUnknownAuthority = 12045,
    kErrCertRevocation = 12057,
    kErrAnswerTooLarge = 12150,
    kErrCancelled = 12017,            // a download that its progress callback stopped
    kErrRedirectFailed = 12156,       // too many redirects
    kErrSecureChannel = 12157,        // TLS could not be set up (other than certificate errors)
};

// Request flags.
enum Flag : unsigned {
    kFlagReload = 0x80000000u,           // never answer from a cache (there is none; accepted)
    kFlagNoCacheWrite = 0x04000000u,
    kFlagKeepConnection = 0x00400000u,  // the connection stays open for later requests to the server
    kFlagSecure = 0x00800000u,           // https
    kFlagNoCookies = 0x00080000u,        // neither send nor store cookies of the store
};

// Header add modes.
enum class HeaderMode { Add, AddIfNew, Replace };

struct CrackedUrl {
    std::string scheme;     // lower case: "http" or "https" (others are reported as such)
    std::string host;
    int port = 0;           // default port of the scheme when the URL names none
    std::string user;
    std::string password;
    std::string object;     // path with query and any "#..." as written, "/" when empty
};

// Splits an absolute URL. False for a malformed URL (no scheme, no host, bad port).
bool CrackUrl(const std::string& url, CrackedUrl& out);
// kOk for an absolute http or https URL, kErrBadUrl when it is malformed, kErrUnrecognizedScheme
// for any other scheme.
int CheckUrl(const std::string& url);

// Timeouts for every transfer of the process: connect and idle (nothing received).
// Defaults 60 s each; tests shorten them.
void SetTimeouts(long connectSeconds, long idleSeconds);

class Session;
class Connection;

// One request: open, add headers, send (whole or streamed), then status, headers, body reads.
// Not thread-safe; one thread uses a request at a time.
class Request {
public:
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Adds one header line "Name: value" (without CR LF). A line with an empty value removes a
    // header the transport would add by itself. Cookie lines are merged with the store's cookies
    // into one Cookie header. Besides the caller's lines a request carries only Host, User-Agent
    // (the session's agent text), "Accept: */*" unless the caller gives an Accept line, and the
    // Content-Length of a body; names compare case-insensitively for the modes.
    void AddHeader(const std::string& line, HeaderMode mode);
    // Adds several lines separated by CR LF.
    void AddHeaders(const std::string& block, HeaderMode mode);

    // Bound on the answer body kept in memory; beyond it the send fails with kErrAnswerTooLarge.
    void SetMaxAnswerBytes(size_t bytes);

    // Sends with an optional body (sent exactly as given, even when empty for POST). The lines of
    // extraHeaders are added in Replace mode, so sending again adds no duplicates. True when an
    // answer arrived, whatever its status; redirects are followed (a POST answered with 301, 302
    // or 303 continues as a GET, as browsers do).
    bool Send(const std::string& extraHeaders = std::string(), const char* body = nullptr,
              size_t bodyLength = 0);

    // Streamed send: the total length is announced, then the source is asked for blocks until it
    // has given totalLength bytes. The source fills up to `capacity` bytes and returns how many it
    // wrote, or -1 to abort the request; giving nothing before the total is reached also aborts
    // it. It is called on the sending thread as the transport needs blocks, so the body is never
    // held in memory as a whole.
    using BodySource = std::function<long(char* buffer, size_t capacity)>;
    bool SendStreamed(uint64_t totalLength, const BodySource& source);

    // Error of the last failed send (one of Error), 0 after success.
    int LastError() const { return m_lastError; }
    // Diagnostic text of the last failure.
    const std::string& LastErrorText() const { return m_lastErrorText; }

    int StatusCode() const { return m_status; }
    // Raw answer headers: status line and every header line, each ending in CR LF, as received
    // (of the final answer after redirects), followed by one empty CR LF line.
    const std::string& RawHeaders() const { return m_rawHeaders; }
    // Reads up to `capacity` answer bytes; 0 at the end.
    size_t Read(char* buffer, size_t capacity);
    // Bytes of the answer not read yet.
    size_t Available() const { return m_body.size() - m_readPos; }
    // Address of the final answer (after redirects).
    const std::string& EffectiveUrl() const { return m_effectiveUrl; }

private:
    friend class Connection;
    Request(const Connection& connection, std::string verb, std::string object, unsigned flags);
    bool Perform(const char* body, size_t bodyLength, const BodySource* source,
                 uint64_t totalLength);

    struct Header {
        std::string name;
        std::string line;
    };
    const Connection& m_connection;
    std::string m_verb;
    std::string m_object;
    unsigned m_flags;
    std::vector<Header> m_headers;
    size_t m_maxAnswer = 64u * 1024u * 1024u;
    int m_lastError = 0;
    std::string m_lastErrorText;
    int m_status = 0;
    std::string m_rawHeaders;
    std::string m_body;
    size_t m_readPos = 0;
    std::string m_effectiveUrl;
};

// A server (host and port) of a session. Opening one does not touch the network. Requests to the
// same server, of this connection object or any other of the process, go over one kept connection
// while they run one after another (requests at the same time each get their own).
class Connection {
public:
    std::unique_ptr<Request> OpenRequest(const std::string& verb, const std::string& object,
                                         unsigned flags);
    const std::string& Host() const { return m_host; }
    int Port() const { return m_port; }
    bool Secure() const { return m_secure; }
    const Session& GetSession() const { return m_session; }

private:
    friend class Session;
    Connection(const Session& session, std::string host, int port, bool secure, std::string user,
               std::string password);
    const Session& m_session;
    std::string m_host;
    int m_port;
    bool m_secure;
    std::string m_user;
    std::string m_password;
    friend class Request;
};

// An internet session: agent text and proxy. The proxy is taken from the http_proxy environment
// variable unless one is given.
class Session {
public:
    explicit Session(std::string agent, std::string proxy = std::string());
    // `secure` selects https; port 0 takes the scheme's default.
    std::unique_ptr<Connection> Connect(const std::string& host, int port, bool secure,
                                        const std::string& user = std::string(),
                                        const std::string& password = std::string()) const;
    const std::string& Agent() const { return m_agent; }
    void SetAgent(std::string agent) { m_agent = std::move(agent); }
    // Empty when the environment names no proxy.
    std::string Proxy() const;

private:
    std::string m_agent;
    std::string m_proxy;
};

// The process cookie store, shared by every request that does not pass kFlagNoCookies.
namespace cookies {
// Adds one cookie as a "Set-Cookie:" line would, for the given host.
void Add(const std::string& host, const std::string& setCookieLine);
// Adds one cookie in the Netscape cookie-file line format (tab separated).
void AddNetscapeLine(const std::string& line);
// Every cookie of the store in Netscape cookie-file line format (expired ones are gone).
std::vector<std::string> All();
// "name=value; ..." of the cookies that a request to `url` would carry.
std::string HeaderFor(const std::string& url);
// Removes every cookie (tests).
void Clear();

// What loading a cookie file found.
struct FileLoad {
    bool readable = false;          // the file could be opened and read
    int cookieLines = 0;            // lines in the cookie-file format ("#HttpOnly_" lines included)
    bool readableByOthers = false;  // group or others may read it
};
// Loads a Netscape cookie file (as curl -c writes it and browsers export it) into the store with
// libcurl's own reader.
FileLoad LoadFile(const std::string& path);
// Writes every cookie of the store in that format (but those whose domain the format cannot hold:
// empty, ".", or beginning with '#') to `path`, replacing it; the file is created with
// mode 0600 as it holds a live session. False when it could not be written whole.
bool SaveFile(const std::string& path);
}  // namespace cookies

}  // namespace plat::net
