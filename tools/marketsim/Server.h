// The marketplace simulator's HTTP server: loopback only, proxy-style absolute-form requests,
// routing by host and path, request recording, gzip when asked, configurable faults.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace marketsim {

struct HttpRequest {
    std::string method;
    std::string target;                  // as on the request line
    std::string version;                 // "HTTP/1.1" or "HTTP/1.0"
    std::string host;                    // lower case, without port
    std::string path;                    // without query
    std::string query;                   // without '?'
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;                    // exact bytes (de-chunked when sent chunked)
    std::string raw;                     // request line, headers and body as received

    // Value of the first header with this name (case-insensitive), "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // Value of a cookie of the Cookie header(s), "" when absent.
    std::string Cookie(const std::string& name) const;
    // Value of a query or form-body parameter, percent- and plus-decoded (bytes), "" when absent.
    std::string QueryParam(const std::string& name) const;
    std::string FormParam(const std::string& name) const;
    std::vector<std::string> FormParams(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool gzipWhenAccepted = true;        // gzip the body when the request accepts it

    static HttpResponse Text(std::string body, std::string contentType = "text/html; charset=GBK");
    static HttpResponse Redirect(const std::string& location, int status = 302);
    HttpResponse& SetCookie(const std::string& setCookieValue);
    // Appends a header line. Content-Length and Connection are always the server's own; a
    // Content-Encoding of the handler's turns the server's gzip off.
    HttpResponse& AddHeader(const std::string& name, const std::string& value);
    // Value of the first header with this name (case-insensitive), "" when absent.
    std::string Header(const std::string& name) const;
};

// A fault replaces the route for the requests it hits: the handler is not called, so the shop's
// state does not change, but the request is recorded like any other.
enum class FaultKind {
    Status,        // answer with `status` and a short body
    CloseMidAnswer,// send the headers and half the body announced, then close
    Silent,        // accept and read the request, never answer (until the client closes or Stop)
};

struct Fault {
    FaultKind kind = FaultKind::Status;
    int status = 500;
    int count = -1;                      // how many requests it hits; -1 = all
};

class Server {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1; port 0 takes an ephemeral one. False when it cannot listen.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const;
    // "http://127.0.0.1:<port>", for http_proxy.
    std::string ProxyUrl() const;

    // Routes an exact host (or "*" for any) and path (or "*" for any) to a handler; later routes
    // win. Handlers run on the connections' threads, several at once.
    void Route(const std::string& host, const std::string& path, Handler handler);
    // Answer for requests that match no route (404 by default).
    void SetFallback(Handler handler);
    // Faults for a host ("*" any) and path ("*" any); checked before the routes, in the order
    // added; a fault whose count is used up no longer applies.
    void AddFault(const std::string& host, const std::string& path, Fault fault);
    void ClearFaults();

    // Every request read so far, in the order they were complete (faulted ones included).
    std::vector<HttpRequest> Requests() const;
    // Those of them to a host and path ("*" for any, as in Route).
    std::vector<HttpRequest> RequestsTo(const std::string& host, const std::string& path) const;
    void ClearRequests();
    // Waits until at least `count` requests are recorded (since the last ClearRequests); false
    // when `timeoutMs` passes first. For clients that do not wait for the answer themselves.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    // TCP connections accepted since the server was made (each one a client's new connection).
    std::size_t AcceptedConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Sets http_proxy and HTTP_PROXY (and clears no_proxy and NO_PROXY) for this process so every
// request goes to the server.
void PointProxyAt(const Server& server);

}  // namespace marketsim
