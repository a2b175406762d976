// The faults the simulator's server plays, seen from a plain socket: what a client receives for
// each kind, which request of a run they hit, the latency before answers, and a Stop that ends
// while connections are held.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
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

// Where a test expects silence, a client waits this long for a byte.
constexpr int kShortWaitMs = 300;

// The route's own answer: long enough that half of it is a visible part, with a marker at its end.
std::string SavedPage() {
    std::string page = "<html><body>";
    for (int i = 0; i < 20; ++i) page += "<p>line " + std::to_string(i) + " of the saved page</p>";
    return page + "<p>save-succeeded</p></body></html>";
}

std::string Get(const std::string& path) {
    return "GET http://f.example" + path + " HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n";
}

class ServerFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Route("*", "/save", [this](const HttpRequest&) {
            ++handled;
            HttpResponse response = HttpResponse::Text(SavedPage());
            response.gzipWhenAccepted = false;
            return response;
        });
        ASSERT_TRUE(server.Start());
    }

    // One request on a fresh connection, one answer.
    RawAnswer Exchange(const std::string& request, int timeoutMs = 30000) {
        RawClient client(server.Port(), timeoutMs);
        EXPECT_TRUE(client.Send(request));
        return client.ReadAnswer();
    }

    std::atomic<int> handled{0};
    Server server;
};

// What the client sees after the answer (or in its place).
enum class Then { StaysOpen, Closed, TimesOut, Reset };

TEST_F(ServerFaultTest, EachKindAsTheClientSeesIt) {
    struct Case {
        const char* why;
        Fault fault;
        int status;          // 0: no answer at all
        bool complete;
        Then then;
    } cases[] = {
        {"status", {FaultKind::Status, 503}, 503, true, Then::StaysOpen},
        {"closed mid-answer", {FaultKind::CloseMidAnswer}, 200, false, Then::Closed},
        {"silent", {FaultKind::Silent}, 0, false, Then::TimesOut},
        {"dropped", {FaultKind::Drop}, 0, false, Then::Closed},
        {"reset", {FaultKind::Reset}, 0, false, Then::Reset},
        {"truncated gzip", {FaultKind::TruncatedGzip}, 200, true, Then::StaysOpen},
        {"no marker", {FaultKind::NoMarker}, 200, true, Then::StaysOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.ClearFaults();
        server.AddFault("*", "/save", Fault::NthRequest(c.fault.kind, 1, c.fault.status));
        handled = 0;
        RawClient client(server.Port(), kShortWaitMs);
        ASSERT_TRUE(client.Send(Get("/save")));
        const RawAnswer answer = client.ReadAnswer();
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.complete, c.complete);
        EXPECT_EQ(handled, 0);  // the shop was never asked
        EXPECT_EQ(answer.body.find("save-succeeded"), std::string::npos);
        if (c.fault.kind == FaultKind::TruncatedGzip) {
            EXPECT_EQ(answer.Header("Content-Encoding"), "gzip");
            EXPECT_FALSE(marketsim_test::Inflate(answer.body).whole);
        }
        switch (c.then) {
        case Then::StaysOpen: {
            ASSERT_TRUE(client.Send(Get("/save")));
            const RawAnswer next = client.ReadAnswer();
            EXPECT_TRUE(next.complete);
            EXPECT_EQ(next.body, SavedPage());
            break;
        }
        case Then::Closed:
            EXPECT_EQ(client.LastError(), 0);
            EXPECT_TRUE(client.PeerClosed());
            break;
        case Then::TimesOut:
            EXPECT_TRUE(client.LastError() == EAGAIN || client.LastError() == EWOULDBLOCK) << client.LastError();
            EXPECT_FALSE(client.PeerClosed());  // still held
            break;
        case Then::Reset:
            EXPECT_EQ(client.LastError(), ECONNRESET);
            break;
        }
    }
}

TEST_F(ServerFaultTest, AHandledFaultRunsTheRouteAndSpoilsItsOwnAnswer) {
    for (FaultKind kind : {FaultKind::CloseMidAnswer, FaultKind::TruncatedGzip, FaultKind::Drop}) {
        SCOPED_TRACE(static_cast<int>(kind));
        server.ClearFaults();
        Fault fault = Fault::NthRequest(kind, 1);
        fault.handled = true;
        server.AddFault("*", "/save", fault);
        handled = 0;
        const RawAnswer answer = Exchange(Get("/save"), kShortWaitMs);
        EXPECT_EQ(handled, 1);  // the shop changed, only the answer is lost
        const std::string page = SavedPage();
        const std::string seen = kind == FaultKind::TruncatedGzip ? marketsim_test::Inflate(answer.body).bytes : answer.body;
        if (kind == FaultKind::Drop) {
            EXPECT_EQ(answer.status, 0);
            continue;
        }
        // A visible part of the route's own answer, never all of it.
        EXPECT_GT(seen.size(), 0u);
        EXPECT_LT(seen.size(), page.size());
        EXPECT_EQ(page.compare(0, seen.size(), seen), 0) << seen;
    }
}

TEST_F(ServerFaultTest, HitsTheNthRequestOfARunWhicheverConnectionCarriesIt) {
    server.Route("*", "/page", [](const HttpRequest&) { return HttpResponse::Text("page"); });
    struct Case {
        const char* why;
        Fault fault;
        std::vector<int> statuses;
    } cases[] = {
        {"only the third", Fault::NthRequest(FaultKind::Status, 3, 502), {200, 200, 502, 200, 200}},
        {"the third and every later one", Fault::FromNthRequest(FaultKind::Status, 3, 503), {200, 200, 503, 503, 503}},
        {"two from the second", {FaultKind::Status, 500, 2, 2}, {200, 500, 500, 200, 200}},
        {"every one", {FaultKind::Status, 504}, {504, 504, 504, 504, 504}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.ClearFaults();
        server.AddFault("*", "*", c.fault);
        // Paths and connections alternate: the run is numbered as a whole.
        RawClient kept(server.Port());
        std::vector<int> statuses;
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            const std::string request = Get(i % 2 ? "/page" : "/save");
            if (i % 2) {
                ASSERT_TRUE(kept.Send(request));
                statuses.push_back(kept.ReadAnswer().status);
            } else {
                statuses.push_back(Exchange(request).status);
            }
        }
        EXPECT_EQ(statuses, c.statuses);
    }
}

TEST_F(ServerFaultTest, OverlappingFaultsNumberRequestsEachOnItsOwn) {
    server.Route("*", "/page", [](const HttpRequest&) { return HttpResponse::Text("page"); });
    server.AddFault("*", "/save", Fault::NthRequest(FaultKind::Status, 2, 501));  // the second save
    server.AddFault("*", "*", Fault::NthRequest(FaultKind::Status, 3, 502));      // the third request
    server.AddFault("*", "*", Fault::NthRequest(FaultKind::Status, 5, 503));      // the fifth request
    std::vector<int> statuses;
    for (const char* path : {"/save", "/page", "/save", "/page", "/page"}) statuses.push_back(Exchange(Get(path)).status);
    // The third request is the second save: the first fault plays, and the third request's place
    // in the second fault is used up with it.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 501, 200, 503}));
}

TEST_F(ServerFaultTest, StatusFaultHitsItsCountThenTheRouteAnswersAgain) {
    server.AddFault("f.example", "/save", Fault{FaultKind::Status, 503, 2});

    EXPECT_EQ(Exchange("GET http://other.example/save HTTP/1.1\r\n\r\n").status, 200);  // other host
    EXPECT_EQ(Exchange("GET http://f.example/save HTTP/1.1\r\n\r\n").status, 503);
    EXPECT_EQ(Exchange("GET http://f.example/save HTTP/1.1\r\n\r\n").status, 503);
    const RawAnswer recovered = Exchange("GET http://f.example/save HTTP/1.1\r\n\r\n");
    EXPECT_EQ(recovered.status, 200);
    EXPECT_EQ(recovered.body, SavedPage());
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(server.RequestsTo("f.example", "/save").size(), 3u);  // faulted requests are recorded too

    server.AddFault("*", "*", Fault{FaultKind::Status, 500, -1});
    EXPECT_EQ(Exchange("GET http://any.example/any HTTP/1.1\r\n\r\n").status, 500);
    EXPECT_EQ(Exchange("GET http://f.example/save HTTP/1.1\r\n\r\n").status, 500);
    server.ClearFaults();
    EXPECT_EQ(Exchange("GET http://f.example/save HTTP/1.1\r\n\r\n").status, 200);
}

TEST_F(ServerFaultTest, CloseMidAnswerSendsLessThanAnnouncedAndCloses) {
    server.AddFault("*", "/picture", Fault{FaultKind::CloseMidAnswer, 0, 1});
    server.Route("*", "/picture", [](const HttpRequest&) { return HttpResponse::Text("<URL>http://img/1.jpg<"); });
    RawClient client(server.Port());
    ASSERT_TRUE(client.Send("GET http://p.example/picture HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n"));
    const RawAnswer cut = client.ReadAnswer();
    EXPECT_EQ(cut.status, 200);
    EXPECT_FALSE(cut.complete);
    EXPECT_GT(cut.announcedLength, 0u);
    EXPECT_GT(cut.body.size(), 0u);
    EXPECT_LT(cut.body.size(), cut.announcedLength);
    EXPECT_TRUE(client.PeerClosed());

    // The count is used up: the next request gets the route's answer.
    EXPECT_EQ(Exchange("GET http://p.example/picture HTTP/1.1\r\n\r\n").body, "<URL>http://img/1.jpg<");
}

TEST_F(ServerFaultTest, SilentFaultNeverAnswersAndStopStillEnds) {
    server.AddFault("*", "/hang", Fault{FaultKind::Silent, 0, -1});
    // An open keep-alive connection with no request in flight; connected first, so the single
    // accepting thread has taken it by the time the silent request is read.
    RawClient idle(server.Port());
    RawClient silent(server.Port());
    ASSERT_TRUE(silent.Send("POST http://s.example/hang HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"));
    ASSERT_TRUE(server.WaitForRequests(1, 10000));
    EXPECT_EQ(server.Requests()[0].body, "abc");

    server.Stop();
    // Stop returned although both connections were still open; the silent one got no answer.
    EXPECT_TRUE(silent.PeerClosed());
    EXPECT_TRUE(idle.PeerClosed());
    EXPECT_EQ(server.Port(), 0);
}

TEST_F(ServerFaultTest, GoingSilentFromTheNthRequestHoldsEveryLaterOneUntilStop) {
    server.AddFault("*", "*", Fault::FromNthRequest(FaultKind::Silent, 2));
    EXPECT_EQ(Exchange(Get("/save")).status, 200);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(server.Port(), kShortWaitMs));
        ASSERT_TRUE(held.back()->Send(Get("/save")));
    }
    ASSERT_TRUE(server.WaitForRequests(5, 10000));
    for (auto& client : held) EXPECT_EQ(client->ReadAnswer().status, 0);
    EXPECT_EQ(handled, 1);

    server.Stop();
    for (auto& client : held) EXPECT_TRUE(client->PeerClosed());
}

TEST_F(ServerFaultTest, LatencyDelaysEveryAnswerAndStopCutsItShort) {
    using Clock = std::chrono::steady_clock;
    server.SetLatency(250);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Exchange(Get("/save")).status, 200);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));

    // A latency far past any test's patience: Stop does not wait it out.
    server.SetLatency(600000);
    RawClient waiting(server.Port());
    ASSERT_TRUE(waiting.Send(Get("/save")));
    ASSERT_TRUE(server.WaitForRequests(2, 10000));
    const Clock::time_point stopping = Clock::now();
    server.Stop();
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(60));
    EXPECT_EQ(handled, 1);  // the waiting request's handler never ran
    EXPECT_TRUE(waiting.PeerClosed());
}

}  // namespace
