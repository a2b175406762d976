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

#include "marketsim/Fault.h"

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
    // Set by the server as it records the request: the connection that carried it (1 for the
    // first the server accepted, counting on across Stop and Start), and whether the request asks
    // the marketplace to change the shop (its route says so; a login changes the session only).
    std::size_t connection = 0;
    bool changesShop = false;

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

// Whether a request to a route asks to change the shop: a save, an upload, a deletion, a publish.
using ChangeTest = std::function<bool(const HttpRequest&)>;
inline bool ChangesAlways(const HttpRequest&) { return true; }
inline bool ChangesWhenPosted(const HttpRequest& request) { return request.method == "POST"; }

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
    // win. Handlers run on the connections' threads, several at once. `changes` tells which of the
    // requests it routes ask to change the shop (none without it); the route that answers a
    // request decides, whether or not a fault hits it.
    void Route(const std::string& host, const std::string& path, Handler handler, ChangeTest changes = nullptr);
    // Answer for requests that match no route (404 by default).
    void SetFallback(Handler handler);
    // Faults for a host ("*" any) and path ("*" any), played in place of the routes' answers (see
    // Fault). A fault on ("*", "*") numbers every request the server records after it was added,
    // whichever connection carries it: Fault::NthRequest(kind, n) there fails the n-th request of
    // a run.
    void AddFault(const std::string& host, const std::string& path, Fault fault);
    void ClearFaults();
    // Waits this long before answering each request (handlers run after the wait); 0 by default.
    // Stop cuts a wait short.
    void SetLatency(int milliseconds);

    // Every request read so far, in the order they were complete (faulted ones included).
    std::vector<HttpRequest> Requests() const;
    // Those of them to a host and path ("*" for any, as in Route).
    std::vector<HttpRequest> RequestsTo(const std::string& host, const std::string& path) const;
    // Those of them that ask to change the shop (HttpRequest::changesShop).
    std::vector<HttpRequest> ChangingRequests() const;
    // Connections accepted since the last ClearRequests (or since the server was made), whether
    // or not they carried a request.
    std::size_t ConnectionsAccepted() const;
    // How many of the recorded requests each connection carried, by HttpRequest::connection.
    std::map<std::size_t, std::size_t> RequestsPerConnection() const;
    // The most requests the server was answering at one time (each from when it was read whole
    // until its answer starts to leave; one held by silence until the client gives up), since the
    // last ClearRequests: how many a client had under way at once.
    std::size_t MostRequestsAtOnce() const;
    // Forgets the recorded requests, the count of accepted connections and the most requests at
    // once (those still under way count on).
    void ClearRequests();
    // Waits until at least `count` requests are recorded (since the last ClearRequests); false
    // when `timeoutMs` passes first. For clients that do not wait for the answer themselves.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Sets http_proxy and HTTP_PROXY (and clears no_proxy and NO_PROXY) for this process so every
// request goes to the server.
void PointProxyAt(const Server& server);

}  // namespace marketsim
