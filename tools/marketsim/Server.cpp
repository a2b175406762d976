// The server's sockets and threads: one thread accepts, one thread serves each connection (several
// requests in turn while the client keeps it open). Stop wakes every one of them and joins them.
#include "marketsim/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <thread>

#include "marketsim/FaultAnswers.h"
#include "marketsim/HeaderText.h"
#include "marketsim/RequestParser.h"
#include "marketsim/ResponseWriter.h"
#include "marketsim/SocketIo.h"

namespace marketsim {

namespace {

// The pattern "*" matches anything. Hosts are compared ignoring case, while paths in PathMatches
// must match exactly.
bool HostMatches(const std::string& pattern, const std::string& host) {
    return pattern == "*" || EqualsIgnoreCase(pattern, host);
}

bool PathMatches(const std::string& pattern, const std::string& path) {
    return pattern == "*" || pattern == path;
}

bool WantsClose(const HttpRequest& request) {
    // "Connection: close" always closes. Any version other than HTTP/1.0 otherwise stays open, and
    // HTTP/1.0 closes unless Connection or Proxy-Connection names keep-alive.
    if (HasListToken(request.Header("Connection"), "close")) return true;
    if (request.version != "HTTP/1.0") return false;
    return !HasListToken(request.Header("Connection"), "keep-alive") &&
           !HasListToken(request.Header("Proxy-Connection"), "keep-alive");
}

HttpResponse NotFound(const HttpRequest&) {
    HttpResponse response = HttpResponse::Text("<html><body><h1>404 Not Found</h1></body></html>");
    response.status = 404;
    return response;
}

}  // namespace

struct Server::Impl {
    struct RouteEntry {
        std::string host;
        std::string path;
        Handler handler;
        ChangeTest changes;
    };
    struct FaultEntry {
        std::string host;
        std::string path;
        Fault fault;
        std::size_t matched = 0;     // requests it matched so far
    };
    struct Connection {
        int fd = -1;                 // changed only under connectionMutex
        // Numbered from 1 in accept order. Serve copies it into each request's connection field.
        std::size_t number = 0;
        std::thread thread;
        // Set by the serving thread as its last step, under connectionMutex, so
        // JoinFinishedConnections joins only threads that are about to return.
        std::atomic<bool> done{false};
    };

    // Routes, fallback and faults.
    mutable std::mutex configMutex;
    // Searched newest first, so a later Route for the same host and path takes over from an
    // earlier one.
    std::vector<RouteEntry> routes;
    Handler fallback = NotFound;
    std::vector<FaultEntry> faults;
    // Atomic because WaitLatency reads it without taking configMutex.
    std::atomic<int> latencyMs{0};

    // Recorded requests, the count of connections and the most requests answered at once (all
    // cleared by ClearRequests).
    mutable std::mutex recordMutex;
    mutable std::condition_variable recorded;
    std::vector<HttpRequest> requests;
    std::size_t connectionsAccepted = 0;
    // Goes up in Record and down in Answered; mostRequestsInFlight keeps its peak.
    std::size_t requestsInFlight = 0;
    std::size_t mostRequestsInFlight = 0;

    std::mutex connectionMutex;
    std::list<std::unique_ptr<Connection>> connections;
    std::size_t lastConnectionNumber = 0;

    // Wakes latency waits when the server stops.
    std::mutex stopMutex;
    std::condition_variable stopSignal;

    std::mutex lifeMutex;            // Start and Stop
    bool running = false;
    std::atomic<bool> stopping{false};
    std::atomic<uint16_t> port{0};
    int listenFd = -1;
    // Writing one byte to wakeWrite makes AcceptLoop's poll return, so the loop can end while it
    // would otherwise block forever.
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread acceptThread;

    void CloseListening() {
        // Each descriptor is reset to -1, so a second call closes nothing twice.
        for (int* fd : {&listenFd, &wakeRead, &wakeWrite}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }

    void AcceptLoop() {
        while (!stopping) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Any event on the wake pipe, including an error or hangup, ends the loop.
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors and the like: give the serving threads a moment to free some.
                if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // Finished threads are joined as each new connection arrives, so the list does not
            // keep growing with closed connections.
            JoinFinishedConnections();
            {
                std::lock_guard<std::mutex> lock(recordMutex);
                ++connectionsAccepted;
            }
            // The connection is added and its thread started under connectionMutex, so the entry
            // is in the list before its thread can mark itself done.
            std::lock_guard<std::mutex> lock(connectionMutex);
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            connection->number = ++lastConnectionNumber;
            Connection* served = connection.get();
            connections.push_back(std::move(connection));
            served->thread = std::thread([this, served] { Serve(*served); });
        }
    }

    void JoinFinishedConnections() {
        std::list<std::unique_ptr<Connection>> finished;
        {
            std::lock_guard<std::mutex> lock(connectionMutex);
            for (auto it = connections.begin(); it != connections.end();) {
                auto next = std::next(it);
                // splice moves the node without invalidating next, which was taken beforehand.
                if ((*it)->done) finished.splice(finished.end(), connections, it);
                it = next;
            }
        }
        // Joined outside the lock, so waiting for a thread never blocks other users of
        // connectionMutex.
        for (auto& connection : finished) connection->thread.join();
    }

    void Serve(Connection& connection) {
        const int fd = connection.fd;
        RequestParser parser;
        char buffer[64 * 1024];
        bool open = true;
        while (open && !stopping) {
            // A zero-byte Feed first parses bytes left over from the previous request on this
            // connection.
            RequestParser::Status status = parser.Feed(nullptr, 0);
            bool continueSent = false;
            while (status == RequestParser::Status::NeedMore) {
                // 100 Continue is sent at most once per request, and only after its head is read
                // and before its body is complete.
                if (!continueSent && parser.ExpectsContinue()) {
                    SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                    continueSent = true;
                }
                const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
                if (received < 0 && errno == EINTR) continue;
                // 0 means the peer closed and a negative value means an error. Both end the
                // connection and drop any partial request.
                if (received <= 0) {
                    open = false;
                    break;
                }
                status = parser.Feed(buffer, static_cast<std::size_t>(received));
            }
            if (!open) break;
            // An unreadable request gets a 400 carrying the parser's reason, and the connection
            // closes.
            if (status == RequestParser::Status::Bad) {
                HttpResponse bad = HttpResponse::Text(parser.Error() + "\n", "text/plain");
                bad.status = 400;
                WireOptions options;
                options.close = true;
                SendAll(fd, SerializeResponse(bad, options));
                break;
            }
            HttpRequest request = parser.Take();
            request.connection = connection.number;
            open = Answer(fd, request);
        }
        // The descriptor is closed under connectionMutex, so Stop never shuts down a descriptor
        // number that has been closed and perhaps reused.
        std::lock_guard<std::mutex> lock(connectionMutex);
        ::close(connection.fd);
        connection.fd = -1;
        connection.done = true;
    }

    // Records the request as one being answered from now on.
    void Record(const HttpRequest& request) {
        std::lock_guard<std::mutex> lock(recordMutex);
        requests.push_back(request);
        if (++requestsInFlight > mostRequestsInFlight) mostRequestsInFlight = requestsInFlight;
        // Wakes WaitForRequests callers so they can recheck the count.
        recorded.notify_all();
    }

    // The request recorded by Record is answered (or given up).
    void Answered() {
        std::lock_guard<std::mutex> lock(recordMutex);
        --requestsInFlight;
    }

    // Counts the request against every fault that matches it and takes the first in whose
    // window of requests it falls.
    bool TakeFault(const HttpRequest& request, Fault& out) {
        bool taken = false;
        for (auto& entry : faults) {
            if (!HostMatches(entry.host, request.host) || !PathMatches(entry.path, request.path)) continue;
            const std::size_t number = ++entry.matched;
            const Fault& fault = entry.fault;
            // A from of 0 counts as 1, and a negative count means the window never ends. For
            // example, with from 2 and count 3, matched requests 2, 3 and 4 take the fault and the
            // 5th does not.
            const std::size_t first = fault.from == 0 ? 1 : fault.from;
            const bool inWindow =
                number >= first && (fault.count < 0 || number - first < static_cast<std::size_t>(fault.count));
            // Matching faults after the one taken still have their counter advanced.
            if (taken || !inWindow) continue;
            out = fault;
            taken = true;
        }
        return taken;
    }

    const RouteEntry* FindRoute(const HttpRequest& request) const {
        for (auto it = routes.rbegin(); it != routes.rend(); ++it)
            if (HostMatches(it->host, request.host) && PathMatches(it->path, request.path)) return &*it;
        return nullptr;
    }

    // Classifies and records the request and picks its handler and fault in one step, so that the
    // n-th request recorded is the n-th the faults count.
    bool Admit(HttpRequest& request, Handler& handler, Fault& fault) {
        std::lock_guard<std::mutex> lock(configMutex);
        const RouteEntry* route = FindRoute(request);
        // With no route, the request goes to the fallback, and changesShop stays false.
        handler = route ? route->handler : fallback;
        // changesShop is true only when the route has a ChangeTest and that test returns true for
        // this request.
        request.changesShop = route && route->changes && route->changes(request);
        const bool faulted = TakeFault(request, fault);
        // recordMutex is taken while configMutex is held. Keeping that nesting order is what lets
        // faults and records count requests alike.
        Record(request);
        return faulted;
    }

    // Sleeps for the latency unless the server stops first; false when it stops.
    bool WaitLatency() {
        // The latency is read once, so a change made during the wait does not shorten or lengthen
        // it.
        const int milliseconds = latencyMs;
        std::unique_lock<std::mutex> lock(stopMutex);
        if (milliseconds > 0)
            stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping.load(); });
        return !stopping;
    }

    // Any exception from a handler becomes a 500 answer, so it never reaches the serving thread.
    static HttpResponse RunHandler(const Handler& handler, const HttpRequest& request) {
        try {
            return handler(request);
        } catch (const std::exception& error) {
            HttpResponse response =
                HttpResponse::Text(std::string("handler failed: ") + error.what() + "\n", "text/plain");
            response.status = 500;
            return response;
        } catch (...) {
            HttpResponse response = HttpResponse::Text("handler failed\n", "text/plain");
            response.status = 500;
            return response;
        }
    }

    static WireOptions OptionsFor(const HttpRequest& request) {
        WireOptions options;
        options.close = WantsClose(request);
        // The keep-alive header is sent only to HTTP/1.0 clients whose connection stays open.
        options.keepAliveHeader = !options.close && request.version == "HTTP/1.0";
        options.omitBody = request.method == "HEAD";
        return options;
    }

    // Records and answers one request; false when the connection is to be closed. A request is
    // under way until its answer starts to leave (a client that reads it may send the next at
    // once), or until a silent fault lets go of it.
    bool Answer(int fd, HttpRequest& request) {
        Handler handler;
        Fault fault;
        const bool faulted = Admit(request, handler, fault);
        // When the server stops during the latency, the request is counted out and the connection
        // closes without an answer.
        if (!WaitLatency()) {
            Answered();
            return false;
        }
        const WireOptions options = OptionsFor(request);
        if (!faulted) {
            // The response is built before Answered, and Answered comes before the send, as the
            // comment above requires.
            const std::string bytes = AnswerBytes(request, RunHandler(handler, request), options);
            Answered();
            return SendAll(fd, bytes) && !options.close;
        }
        HttpResponse handled;
        // Only for faults marked handled does the handler run; its response goes to PlayFault,
        // which otherwise gets null.
        if (fault.handled) handled = RunHandler(handler, request);
        // A silent fault keeps the request in flight for the whole of PlayFault.
        const bool holds = fault.kind == FaultKind::Silent;
        if (!holds) Answered();
        const bool open = PlayFault(fd, fault, request, fault.handled ? &handled : nullptr, options);
        if (holds) Answered();
        return open;
    }
};

Server::Server() : m_impl(std::make_unique<Impl>()) {}

Server::~Server() {
    Stop();
}

bool Server::Start(uint16_t port) {
    Impl& impl = *m_impl;
    std::lock_guard<std::mutex> lock(impl.lifeMutex);
    // Answers false when the server is already running.
    if (impl.running) return false;

    impl.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (impl.listenFd < 0) return false;
    const int yes = 1;
    ::setsockopt(impl.listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick one; getsockname then reads the port actually bound.
    address.sin_port = htons(port);
    // Listens on the loopback address only.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int wake[2] = {-1, -1};
    if (::bind(impl.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl.listenFd, 128) != 0 ||
        ::getsockname(impl.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake, O_CLOEXEC) != 0) {
        // On any failure the descriptors opened so far are closed and running stays false.
        impl.CloseListening();
        return false;
    }
    impl.wakeRead = wake[0];
    impl.wakeWrite = wake[1];
    impl.port = ntohs(address.sin_port);
    // Cleared so that a server stopped earlier can start again.
    impl.stopping = false;
    // The thread holds impl by reference. The destructor calls Stop, which joins the thread before
    // Impl is destroyed.
    impl.acceptThread = std::thread([&impl] { impl.AcceptLoop(); });
    impl.running = true;
    return true;
}

void Server::Stop() {
    Impl& impl = *m_impl;
    std::lock_guard<std::mutex> lock(impl.lifeMutex);
    if (!impl.running) return;
    {
        std::lock_guard<std::mutex> stopLock(impl.stopMutex);
        // Set under stopMutex, so a WaitLatency that has just checked its predicate cannot miss
        // the notify below.
        impl.stopping = true;
    }
    impl.stopSignal.notify_all();
    const char wake = 'x';
    // The write is retried on EINTR.
    while (::write(impl.wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
    // The accept thread is joined first, so no connection can be added while the list is handled
    // below.
    impl.acceptThread.join();
    impl.CloseListening();

    // No connection can be added now. Shutting a socket down wakes its thread from recv or send.
    std::list<std::unique_ptr<Impl::Connection>> connections;
    {
        std::lock_guard<std::mutex> connectionLock(impl.connectionMutex);
        for (auto& connection : impl.connections)
            if (connection->fd >= 0) ::shutdown(connection->fd, SHUT_RDWR);
        // Swapped out and then joined outside the lock, because each Serve takes connectionMutex
        // as its last step.
        connections.swap(impl.connections);
    }
    for (auto& connection : connections) connection->thread.join();
    impl.port = 0;
    impl.running = false;
}

uint16_t Server::Port() const {
    return m_impl->port;
}

std::string Server::ProxyUrl() const {
    return "http://127.0.0.1:" + std::to_string(Port());
}

void Server::Route(const std::string& host, const std::string& path, Handler handler, ChangeTest changes) {
    std::lock_guard<std::mutex> lock(m_impl->configMutex);
    m_impl->routes.push_back({host, path, std::move(handler), std::move(changes)});
}

void Server::SetFallback(Handler handler) {
    std::lock_guard<std::mutex> lock(m_impl->configMutex);
    // An empty handler restores the 404 fallback.
    m_impl->fallback = handler ? std::move(handler) : Handler(NotFound);
}

void Server::AddFault(const std::string& host, const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(m_impl->configMutex);
    m_impl->faults.push_back({host, path, fault});
}

void Server::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_impl->configMutex);
    m_impl->faults.clear();
}

void Server::SetLatency(int milliseconds) {
    // Negative values are stored as 0, which means no delay.
    m_impl->latencyMs = milliseconds < 0 ? 0 : milliseconds;
}

std::vector<HttpRequest> Server::Requests() const {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    return m_impl->requests;
}

std::vector<HttpRequest> Server::RequestsTo(const std::string& host, const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    std::vector<HttpRequest> matching;
    for (const auto& request : m_impl->requests)
        if (HostMatches(host, request.host) && PathMatches(path, request.path)) matching.push_back(request);
    return matching;
}

std::vector<HttpRequest> Server::ChangingRequests() const {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    std::vector<HttpRequest> changing;
    for (const auto& request : m_impl->requests)
        if (request.changesShop) changing.push_back(request);
    return changing;
}

std::size_t Server::ConnectionsAccepted() const {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    return m_impl->connectionsAccepted;
}

std::size_t Server::MostRequestsAtOnce() const {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    return m_impl->mostRequestsInFlight;
}

std::map<std::size_t, std::size_t> Server::RequestsPerConnection() const {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    std::map<std::size_t, std::size_t> counts;
    // Keyed by connection number. Numbers keep rising across ClearRequests, because
    // lastConnectionNumber is never reset.
    for (const auto& request : m_impl->requests) ++counts[request.connection];
    return counts;
}

void Server::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_impl->recordMutex);
    m_impl->requests.clear();
    m_impl->connectionsAccepted = 0;
    // The peak restarts at the number of requests still in flight rather than 0, so those requests
    // count toward the next peak.
    m_impl->mostRequestsInFlight = m_impl->requestsInFlight;
}

bool Server::WaitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_impl->recordMutex);
    // Answers false when the timeout passes before count requests have been recorded.
    return m_impl->recorded.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_impl->requests.size() >= count; });
}

void PointProxyAt(const Server& server) {
    // Both spellings of the proxy variables are set and the no_proxy lists removed in this
    // process's environment, so no host bypasses the server; processes started afterwards inherit
    // the settings.
    const std::string url = server.ProxyUrl();
    ::setenv("http_proxy", url.c_str(), 1);
    ::setenv("HTTP_PROXY", url.c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
}

}  // namespace marketsim
