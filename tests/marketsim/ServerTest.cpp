// The simulator's HTTP server seen from a plain socket: routing, recording, answers, gzip and
// keep-alive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Gunzip.h"
#include "RawClient.h"
#include "marketsim/Server.h"

using marketsim::Fault;
using marketsim::FaultKind;
using marketsim::HttpRequest;
using marketsim::HttpResponse;
using marketsim::Server;
using marketsim_test::RawAnswer;
using marketsim_test::RawClient;

namespace {

// Every handler in this file answers through this, so each case only varies the body; the gzip
// test shows such an answer is compressed for a request that accepts gzip unless gzipWhenAccepted
// is cleared.
HttpResponse Answer(const std::string& body) {
    return HttpResponse::Text(body);
}

// Each test gets its own Server, started before the body runs; several tests add routes after
// Start, so routes registered while listening take effect for later requests.
class ServerTest : public ::testing::Test {
protected:
    // A failed Start is fatal here, so a test whose server could not listen stops before its body
    // sends anything.
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    // One request on a fresh connection, one answer.
    RawAnswer Exchange(const std::string& request) {
        RawClient client(server.Port());
        // Checked on its own so a refused connection shows as a failed connect rather than only as
        // a zero status in the answer.
        EXPECT_TRUE(client.Connected());
        EXPECT_TRUE(client.Send(request));
        return client.ReadAnswer();
    }

    Server server;
};

// The recorded request keeps the target as sent but normalises the host, lower-cased and without
// port, and splits the path from the query at the question mark.
TEST_F(ServerTest, RoutesAbsoluteFormRequestsByHostAndPath) {
    server.Route("a.example", "/page", [](const HttpRequest&) { return Answer("a page"); });
    server.Route("b.example", "/page", [](const HttpRequest&) { return Answer("b page"); });
    // A host of "*" matches any host, and the handler sees the normalised host, so this case
    // answers "any host: c.example".
    server.Route("*", "/any-host", [](const HttpRequest& r) { return Answer("any host: " + r.host); });

    struct Case {
        const char* request;
        const char* body;
    } cases[] = {
        // The host of the target decides, not the Host header; case and port do not matter.
        {"GET http://A.Example:8080/page?x=1 HTTP/1.1\r\nHost: b.example\r\n\r\n", "a page"},
        {"GET http://b.example/page HTTP/1.1\r\nHost: b.example\r\n\r\n", "b page"},
        {"GET http://c.example/any-host HTTP/1.1\r\nHost: c.example\r\n\r\n", "any host: c.example"},
    };
    for (const Case& c : cases) {
        const RawAnswer answer = Exchange(c.request);
        EXPECT_EQ(answer.status, 200) << c.request;
        EXPECT_EQ(answer.body, c.body) << c.request;
    }

    // The lookup uses the normalised host, so "a.example" finds the request that named
    // A.Example:8080.
    const auto requests = server.RequestsTo("a.example", "/page");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "http://A.Example:8080/page?x=1");
    EXPECT_EQ(requests[0].host, "a.example");
    EXPECT_EQ(requests[0].path, "/page");
    EXPECT_EQ(requests[0].query, "x=1");
    // All three exchanges were recorded; "*" in RequestsTo matches any host, so only the two /page
    // requests (a and b) count.
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.RequestsTo("*", "/page").size(), 2u);
}

// Without an absolute target the Host header names the host, normalised the same way:
// Shop.Example:80 routes to shop.example.
TEST_F(ServerTest, OriginFormTakesTheHostFromTheHostHeader) {
    server.Route("shop.example", "/design.htm", [](const HttpRequest&) { return Answer("design"); });
    const RawAnswer answer = Exchange("GET /design.htm?a=b HTTP/1.1\r\nHost: Shop.Example:80\r\n\r\n");
    EXPECT_EQ(answer.body, "design");
    const auto requests = server.RequestsTo("shop.example", "/design.htm");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "a=b");
}

// A second route for the same host and path replaces the first, and a request with no matching
// route gets 404 until a fallback is set.
TEST_F(ServerTest, LaterRoutesWinAndUnroutedRequestsGetTheFallback) {
    server.Route("h.example", "/p", [](const HttpRequest&) { return Answer("first"); });
    server.Route("h.example", "/p", [](const HttpRequest&) { return Answer("second"); });
    EXPECT_EQ(Exchange("GET http://h.example/p HTTP/1.1\r\n\r\n").body, "second");

    // Same host, unrouted path; the next line is the routed path on another host, which also
    // misses.
    EXPECT_EQ(Exchange("GET http://h.example/other HTTP/1.1\r\n\r\n").status, 404);
    EXPECT_EQ(Exchange("GET http://elsewhere.example/p HTTP/1.1\r\n\r\n").status, 404);

    // The fallback receives the unrouted request itself and its answer goes out as is, here with
    // status 200.
    server.SetFallback([](const HttpRequest& r) { return Answer("fallback for " + r.path); });
    const RawAnswer answer = Exchange("GET http://h.example/other HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "fallback for /other");
}

TEST_F(ServerTest, RecordsTheExactBodyAndRawBytes) {
    server.Route("*", "/upload", [](const HttpRequest& r) { return Answer(std::to_string(r.body.size())); });
    // The explicit length of 24 keeps the NUL byte inside the string: 15 characters of form data,
    // 2 for CR LF, 1 NUL, 2 high bytes and 4 for " end".
    const std::string body("a=1&b=%E4%B8%AD\r\n\0\xff\xfe end", 24);
    const std::string request = "POST http://pic.example/upload HTTP/1.1\r\nHost: pic.example\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The handler answers the body's size, so "24" shows the server read exactly Content-Length
    // bytes, NUL and CR LF included.
    EXPECT_EQ(Exchange(request).body, std::to_string(body.size()));

    const auto requests = server.RequestsTo("pic.example", "/upload");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, body);
    // raw holds every byte of the request, head and body, exactly as sent.
    EXPECT_EQ(requests[0].raw, request);
    // The header is stored as Content-Type but found with a lower-case name.
    EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(ServerTest, DechunksAChunkedBodySentInPieces) {
    server.Route("*", "/upload", [](const HttpRequest& r) { return Answer(r.body); });
    const std::string head = "POST http://pic.example/upload HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A chunk extension, a chunk holding CR LF, an upper-case size and a trailer field.
    const std::string chunks = "5;name=value\r\nhello\r\n2\r\n\r\n\r\nA\r\n0123456789\r\n0\r\nX-Trailer: t\r\n\r\n";
    // The three sends split the stream inside the chunk extension (first 9 bytes end at
    // "5;name=va") and between the CR and LF after the size "2", so the server must rejoin pieces
    // before parsing.
    RawClient client(server.Port());
    ASSERT_TRUE(client.Send(head + chunks.substr(0, 9)));
    ASSERT_TRUE(client.Send(chunks.substr(9, 14)));
    ASSERT_TRUE(client.Send(chunks.substr(23)));
    const RawAnswer answer = client.ReadAnswer();
    // The decoded body is "hello", the two-byte chunk CR LF, then the hex-A (ten-byte) chunk;
    // extension and trailer are dropped.
    EXPECT_EQ(answer.body, "hello\r\n0123456789");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "hello\r\n0123456789");
    // The raw record keeps the chunk framing and trailer even though body is decoded.
    EXPECT_EQ(requests[0].raw, head + chunks);
}

TEST_F(ServerTest, GzipsTheAnswerWhenTheRequestAcceptsIt) {
    std::string page;
    // 200 near-identical lines compress well, so the zipped body must come out smaller than the
    // page.
    for (int i = 0; i < 200; ++i) page += "<div class=\"module\">" + std::to_string(i) + "</div>\n";
    server.Route("*", "/page", [&](const HttpRequest&) { return Answer(page); });
    server.Route("*", "/raw", [&](const HttpRequest&) {
        HttpResponse response = Answer(page);
        response.gzipWhenAccepted = false;
        return response;
    });

    // gzip is found case-insensitively inside a list of encodings.
    const RawAnswer zipped = Exchange("GET http://s.example/page HTTP/1.1\r\nAccept-Encoding: deflate, GZIP\r\n\r\n");
    EXPECT_EQ(zipped.Header("Content-Encoding"), "gzip");
    EXPECT_TRUE(zipped.complete);
    EXPECT_LT(zipped.body.size(), page.size());
    EXPECT_EQ(marketsim_test::Gunzip(zipped.body), page);

    // No Accept-Encoding, only identity, or a route that turned gzip off: each gets the plain page
    // with no Content-Encoding header.
    for (const char* request : {"GET http://s.example/page HTTP/1.1\r\n\r\n",
                                "GET http://s.example/page HTTP/1.1\r\nAccept-Encoding: identity\r\n\r\n",
                                "GET http://s.example/raw HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n"}) {
        const RawAnswer plain = Exchange(request);
        EXPECT_EQ(plain.Header("Content-Encoding"), "") << request;
        EXPECT_EQ(plain.body, page) << request;
    }
}

TEST_F(ServerTest, WritesStatusTypeCookiesAndRedirects) {
    server.Route("login.example", "/member/login.jhtml", [](const HttpRequest&) {
        // SetCookie returns the response, so calls chain; each adds its own Set-Cookie header,
        // kept in the order added.
        return HttpResponse::Redirect("http://i.example/my.htm")
            .SetCookie("cookie2=abc; Path=/; Domain=.example")
            .SetCookie("_tb_token_=t1; Path=/");
    });
    const RawAnswer answer = Exchange("GET http://login.example/member/login.jhtml HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.Header("Location"), "http://i.example/my.htm");
    EXPECT_EQ(answer.HeaderValues("Set-Cookie"),
              (std::vector<std::string>{"cookie2=abc; Path=/; Domain=.example", "_tb_token_=t1; Path=/"}));
    // Even the redirect carries this Content-Type, and Content-Length matches whatever body it
    // has.
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=GBK");
    EXPECT_EQ(answer.Header("Content-Length"), std::to_string(answer.body.size()));
}

TEST_F(ServerTest, KeepsTheConnectionForFurtherRequests) {
    server.Route("*", "/n", [](const HttpRequest& r) { return Answer("n=" + r.QueryParam("n")); });
    RawClient client(server.Port());
    // One after the other, then two sent at once (pipelined).
    ASSERT_TRUE(client.Send("GET http://k.example/n?n=1 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(client.ReadAnswer().body, "n=1");
    ASSERT_TRUE(client.Send("GET http://k.example/n?n=2 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(client.ReadAnswer().body, "n=2");
    // Both requests go in one send; the server must stop the POST body after its two bytes so the
    // GET that follows parses as the next request.
    ASSERT_TRUE(client.Send("POST http://k.example/n?n=3 HTTP/1.1\r\nContent-Length: 2\r\n\r\nxy"
                            "GET http://k.example/n?n=4 HTTP/1.1\r\n\r\n"));
    // Pipelined answers come back in the order the requests were sent.
    EXPECT_EQ(client.ReadAnswer().body, "n=3");
    EXPECT_EQ(client.ReadAnswer().body, "n=4");
    ASSERT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(server.Requests()[2].body, "xy");

    // A request asking to close gets its answer with Connection: close, then the server closes the
    // socket.
    ASSERT_TRUE(client.Send("GET http://k.example/n?n=5 HTTP/1.1\r\nConnection: close\r\n\r\n"));
    const RawAnswer last = client.ReadAnswer();
    EXPECT_EQ(last.body, "n=5");
    EXPECT_EQ(last.Header("Connection"), "close");
    EXPECT_TRUE(client.PeerClosed());
}

TEST_F(ServerTest, AnswersContinueBeforeAnExpectedBody) {
    server.Route("*", "/big", [](const HttpRequest& r) { return Answer(r.body); });
    RawClient client(server.Port());
    // Only the head is sent; the server must answer 100 before the body arrives, and the client
    // reads that interim answer as one of its own.
    ASSERT_TRUE(client.Send("POST http://e.example/big HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    EXPECT_EQ(client.ReadAnswer().status, 100);
    ASSERT_TRUE(client.Send("body"));
    const RawAnswer answer = client.ReadAnswer();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "body");
}

TEST_F(ServerTest, RejectsUnreadableRequestsAndClosesTheConnection) {
    // No target, origin form without a Host, two disagreeing Content-Lengths, and a chunk size
    // that is not hex: each gets 400 and a closed connection.
    for (const char* request : {"NONSENSE\r\n\r\n",
                                "GET /no-host HTTP/1.1\r\n\r\n",
                                "POST http://x.example/ HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nab",
                                "POST http://x.example/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}) {
        RawClient client(server.Port());
        ASSERT_TRUE(client.Send(request));
        EXPECT_EQ(client.ReadAnswer().status, 400) << request;
        EXPECT_TRUE(client.PeerClosed()) << request;
    }
    // Unreadable requests are never recorded.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServerTest, AHandlerThatThrowsGivesAServerError) {
    // The exception's message reaches the client in the 500 body.
    server.Route("*", "/throw", [](const HttpRequest&) -> HttpResponse { throw std::runtime_error("broken page"); });
    const RawAnswer answer = Exchange("GET http://t.example/throw HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(answer.body.find("broken page"), std::string::npos);
}

TEST_F(ServerTest, CountsConnectionsAndTheRequestsEachCarried) {
    server.Route("*", "/n", [](const HttpRequest&) { return Answer("n"); });
    const std::string request = "GET http://c.example/n HTTP/1.1\r\n\r\n";
    // Connected first: the single accepting thread takes connections in the order they came.
    RawClient idle(server.Port());
    RawClient first(server.Port());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(first.Send(request));
        EXPECT_EQ(first.ReadAnswer().body, "n");
    }
    EXPECT_EQ(Exchange(request).body, "n");

    // Three connections: the idle one, first, and the one Exchange opened.
    EXPECT_EQ(server.ConnectionsAccepted(), 3u);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].connection, requests[2].connection);
    EXPECT_NE(requests[2].connection, requests[3].connection);
    // The idle connection carried no request, so it has no entry in the map, which gives each
    // connection number its request count.
    EXPECT_EQ(server.RequestsPerConnection(),
              (std::map<std::size_t, std::size_t>{{requests[0].connection, 3}, {requests[3].connection, 1}}));

    // Cleared with the requests; numbers are never given twice.
    server.ClearRequests();
    // ConnectionsAccepted counts again from zero after clearing, while the next connection number
    // still follows the last one given.
    EXPECT_EQ(server.ConnectionsAccepted(), 0u);
    EXPECT_TRUE(server.RequestsPerConnection().empty());
    EXPECT_EQ(Exchange(request).body, "n");
    EXPECT_EQ(server.ConnectionsAccepted(), 1u);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_GT(server.Requests()[0].connection, requests[3].connection);
}

TEST_F(ServerTest, CountsTheMostRequestsUnderWayAtOnce) {
    server.Route("*", "/n", [](const HttpRequest&) { return Answer("n"); });
    const std::string request = "GET http://c.example/n HTTP/1.1\r\n\r\n";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Exchange(request).body, "n");
    // Sequential exchanges never overlap, so the peak stays at one.
    EXPECT_EQ(server.MostRequestsAtOnce(), 1u);

    // Three held at once by silence, on three connections.
    server.AddFault("*", "/hold", Fault::FromNthRequest(FaultKind::Silent, 1));
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(server.Port()));
        ASSERT_TRUE(held.back()->Send("GET http://c.example/hold HTTP/1.1\r\n\r\n"));
    }
    // Six recorded requests means the three earlier exchanges plus all three held ones have been
    // read.
    ASSERT_TRUE(server.WaitForRequests(6, 10000));
    EXPECT_EQ(server.MostRequestsAtOnce(), 3u);

    // Cleared, the held ones still count; once their clients give up, none is under way.
    server.ClearRequests();
    EXPECT_EQ(server.MostRequestsAtOnce(), 3u);
    // Destroying the clients closes their sockets, which is what ends the held requests on the
    // server side.
    held.clear();
    bool drained = false;
    // Clearing again and again until the peak reads zero, polling up to 1000 times 10 ms, shows
    // the reset peak starts from the requests still under way.
    for (int i = 0; i < 1000 && !drained; ++i) {
        server.ClearRequests();
        drained = server.MostRequestsAtOnce() == 0;
        if (!drained) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(drained);
    EXPECT_EQ(Exchange(request).body, "n");
    // After draining, one exchange sets the peak back to one.
    EXPECT_EQ(server.MostRequestsAtOnce(), 1u);
}

TEST_F(ServerTest, RecordsWhichRequestsAskToChangeTheShop) {
    server.Route("*", "/page", [](const HttpRequest&) { return Answer("page"); });
    // The optional last argument decides whether a request marks itself as changing the shop: only
    // on POST, always, or by a predicate on the request; routes without one never mark.
    server.Route("*", "/edit", [](const HttpRequest&) { return Answer("edit"); }, marketsim::ChangesWhenPosted);
    server.Route("*", "/delete", [](const HttpRequest&) { return Answer("gone"); }, marketsim::ChangesAlways);
    server.Route("*", "/list", [](const HttpRequest&) { return Answer("list"); },
                 [](const HttpRequest& r) { return !r.QueryParam("sub_command").empty(); });
    // A fault does not hide a request that asked for a change.
    server.AddFault("*", "/delete", Fault{FaultKind::Status, 500, 1});

    struct Case {
        const char* request;
        bool changes;
    } cases[] = {
        {"GET http://h.example/page HTTP/1.1\r\n\r\n", false},
        {"POST http://h.example/page HTTP/1.1\r\nContent-Length: 0\r\n\r\n", false},
        {"GET http://h.example/edit?moduleId=1 HTTP/1.1\r\n\r\n", false},
        {"POST http://h.example/edit HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", true},
        {"GET http://h.example/delete?id=3 HTTP/1.1\r\n\r\n", true},
        {"GET http://h.example/delete?id=4 HTTP/1.1\r\n\r\n", true},
        {"GET http://h.example/list?cat=5&page=1 HTTP/1.1\r\n\r\n", false},
        {"GET http://h.example/list?sub_command=addCategory&cat=5 HTTP/1.1\r\n\r\n", true},
        {"GET http://h.example/unrouted HTTP/1.1\r\n\r\n", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        Exchange(c.request);
        if (c.changes) expected.push_back(c.request);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    // Each request's changesShop follows its route's rule; the unrouted one and the non-posting
    // /edit stay false, while the first /delete is marked even though its fault answered 500.
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].changesShop, cases[i].changes) << cases[i].request;
    std::vector<std::string> changing;
    // ChangingRequests lists only the marked requests, in the order they arrived.
    for (const auto& request : server.ChangingRequests()) changing.push_back(request.raw);
    EXPECT_EQ(changing, expected);
}

TEST(ServerLifeTest, StartsAgainAfterStopAndPointsTheProxyAtItself) {
    Server server;
    server.Route("*", "/", [](const HttpRequest&) { return Answer("up"); });
    ASSERT_TRUE(server.Start());
    // A second Start while listening returns false and leaves the first listener running.
    EXPECT_FALSE(server.Start());  // already listening
    EXPECT_EQ(server.ProxyUrl(), "http://127.0.0.1:" + std::to_string(server.Port()));

    // no_proxy and NO_PROXY are set first so the test can show PointProxyAt removes them, leaving
    // both proxy variables aimed at this server.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    marketsim::PointProxyAt(server);
    EXPECT_EQ(std::string(getenv("http_proxy")), server.ProxyUrl());
    EXPECT_EQ(std::string(getenv("HTTP_PROXY")), server.ProxyUrl());
    EXPECT_EQ(getenv("no_proxy"), nullptr);
    EXPECT_EQ(getenv("NO_PROXY"), nullptr);

    server.Stop();
    server.Stop();  // a second Stop does nothing
    // After Stop the server starts again, and the route registered before the first Start still
    // answers.
    ASSERT_TRUE(server.Start());
    RawClient client(server.Port());
    ASSERT_TRUE(client.Send("GET http://x.example/ HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(client.ReadAnswer().body, "up");
}

}  // namespace
