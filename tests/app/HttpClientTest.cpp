// The program's HTTP client against the marketplace simulator: headers, cookie jar, gzip answers,
// whole large answers, streamed file posts and failures that must not hang.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "GzipTool.h"
#include "http/HttpClient.h"
#include "HttpClient.h"  // the library's client, for the shared cookie store
#include "marketsim/Server.h"
#include "platform/net.h"
#include "SimulatorSuite.h"

namespace {

using marketsim::Fault;
using marketsim::FaultKind;
using marketsim::HttpRequest;
using marketsim::HttpResponse;

// Sent as User-Agent on every request.
const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)";
// The simulator routes requests by this host name.
const char kHost[] = "design.shop.example";

std::string Url(const std::string& path) { return std::string("http://") + kHost + path; }

// Position of the first header with this name in arrival order, -1 when absent.
int HeaderIndex(const HttpRequest& request, const std::string& name) {
    for (size_t i = 0; i < request.headers.size(); ++i)
        if (strcasecmp(request.headers[i].first.c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

// Counts headers by name, ignoring case, so a header that is sent twice can be caught.
int HeaderCount(const HttpRequest& request, const std::string& name) {
    return int(std::count_if(request.headers.begin(), request.headers.end(), [&](const auto& h) {
        return strcasecmp(h.first.c_str(), name.c_str()) == 0;
    }));
}

// An answer sent exactly as given, never compressed by the simulator.
HttpResponse Raw(const std::string& body, const std::string& contentEncoding = "") {
    HttpResponse response = HttpResponse::Text(body);
    // The simulator would otherwise gzip the body when the request accepts it; turning that off
    // lets each case choose exactly which bytes arrive.
    response.gzipWhenAccepted = false;
    if (!contentEncoding.empty())
        response.AddHeader("Content-Encoding", contentEncoding);
    return response;
}

class CHttpClientTest : public ornavel_test::SimulatorSuite {
protected:
    // Registers a handler for one path on the test host in the suite's simulator.
    void Serve(const std::string& path, marketsim::Server::Handler handler) {
        server().Route(kHost, path, std::move(handler));
    }

    CHttpClient client{kAgent};
};

TEST_F(CHttpClientTest, SendsItsHeadersOnceInFixedOrder) {
    Serve("/form", [](const HttpRequest&) { return HttpResponse::Text("ok"); });
    // The arguments are the Referer, the Content-Type and the x-requested-with value; each one
    // given is sent.
    client.SetHeaders("http://design.shop.example/page", "application/x-www-form-urlencoded",
                      "XMLHttpRequest");
    client.SetCookies("x=1; y=2");
    std::string answer;
    // The last argument chooses compressed mode, which adds Accept-Language and Accept-Encoding.
    ASSERT_TRUE(client.Request("POST", Url("/form").c_str(), "a=1&b=2", answer, true));
    EXPECT_EQ(answer, "ok");

    const HttpRequest request = LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "a=1&b=2");
    EXPECT_EQ(request.Header("User-Agent"), kAgent);
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("Referer"), "http://design.shop.example/page");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("x-requested-with"), "XMLHttpRequest");
    EXPECT_EQ(request.Header("Cookie"), "x=1; y=2");
    EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(request.Header("Accept-Encoding"), "gzip, deflate");
    // User-Agent and Cookie are left out of the list; only their values are checked above.
    const char* order[] = {"Accept", "Referer", "Content-Type", "x-requested-with",
                           "Accept-Language", "Accept-Encoding"};
    // Each listed header must appear once, and each must come after the one before it.
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(HeaderCount(request, order[i]), 1) << order[i];
        if (i > 0) {
            EXPECT_LT(HeaderIndex(request, order[i - 1]), HeaderIndex(request, order[i]))
                << order[i];
        }
    }
}

TEST_F(CHttpClientTest, PlainModeAsksForNoCompressionAndEmptyValuesAreNotSent) {
    Serve("/plain", [](const HttpRequest&) { return HttpResponse::Text("plain answer"); });
    // A null Content-Type and an empty x-requested-with are both left out of the request.
    client.SetHeaders("http://r/", nullptr, "");
    std::string answer;
    ASSERT_TRUE(client.Request("GET", Url("/plain?q=1").c_str(), nullptr, answer, false));
    EXPECT_EQ(answer, "plain answer");

    const HttpRequest request = LastRequest();
    EXPECT_EQ(request.method, "GET");
    // The request target holds the whole address, not only the path and query.
    EXPECT_EQ(request.target, Url("/plain?q=1"));
    EXPECT_EQ(request.Header("Referer"), "http://r/");
    for (const char* absent :
         {"Content-Type", "x-requested-with", "Cookie", "Accept-Language", "Accept-Encoding"})
        EXPECT_FALSE(request.HasHeader(absent)) << absent;

    // Three nulls clear what SetHeaders stored.
    client.SetHeaders(nullptr, nullptr, nullptr);
    ASSERT_TRUE(client.Request("GET", Url("/plain").c_str(), nullptr, answer, false));
    EXPECT_FALSE(LastRequest().HasHeader("Referer"));
}

TEST_F(CHttpClientTest, CompressedModeDecodesTheAnswer) {
    const std::string page = "<html>\xB5\xEA\xC6\xCC \xC9\xE8\xBC\xC6</html>";
    const std::string first = "first part;";
    const std::string second = "second part";
    // The simulator compresses this answer because the request accepts gzip; the client must
    // decode it.
    Serve("/gzip", [&](const HttpRequest&) { return HttpResponse::Text(page); });
    Serve("/plain", [&](const HttpRequest&) { return Raw(page); });
    Serve("/two", [&](const HttpRequest&) {
        return Raw(ornavel_test::GzipWithTool(first) + ornavel_test::GzipWithTool(second), "gzip");
    });
    // The body is 10 bytes with four NULs; in compressed mode the answer comes back without them,
    // in plain mode unchanged.
    Serve("/nul", [](const HttpRequest&) {
        return HttpResponse::Text(std::string("ab\0cd\0\0ef\0", 10));
    });

    struct Case {
        const char* path;
        bool compressed;
        std::string expected;
    } cases[] = {
        {"/gzip", true, page},
        {"/plain", true, page},  // not gzip: passed through unchanged
        {"/two", true, first + second},
        {"/nul", true, "abcdef"},  // the NULs are removed, the rest joined
        {"/nul", false, std::string("ab\0cd\0\0ef\0", 10)},
    };
    for (const Case& c : cases) {
        std::string answer;
        ASSERT_TRUE(client.Request("GET", Url(c.path).c_str(), nullptr, answer, c.compressed))
            << c.path;
        EXPECT_EQ(answer, c.expected) << c.path << (c.compressed ? " compressed" : " plain");
    }
}

// A 404 with a body still counts as success: Request reports whether an answer arrived, not the
// HTTP status.
TEST_F(CHttpClientTest, ErrorPageIsAnAnswerLikeAnyOther) {
    Serve("/missing", [](const HttpRequest&) {
        HttpResponse response = HttpResponse::Text("<html>not here</html>");
        response.status = 404;
        return response;
    });
    std::string answer;
    EXPECT_TRUE(client.Request("GET", Url("/missing").c_str(), nullptr, answer, true));
    EXPECT_EQ(answer, "<html>not here</html>");
}

// About 3 MB of table rows, fetched in both modes.
TEST_F(CHttpClientTest, LargeAnswersComeBackWhole) {
    std::string big;
    for (int i = 0; big.size() < 3u * 1024 * 1024; ++i)
        big += "<tr><td>row " + std::to_string(i) + "</td></tr>\n";
    Serve("/big", [&](const HttpRequest&) { return HttpResponse::Text(big); });
    for (const bool compressed : {false, true}) {
        std::string answer;
        ASSERT_TRUE(client.Request("GET", Url("/big").c_str(), nullptr, answer, compressed));
        EXPECT_EQ(answer.size(), big.size()) << compressed;
        // EXPECT_TRUE on the comparison, rather than EXPECT_EQ, keeps a failure from printing 3 MB
        // twice.
        EXPECT_TRUE(answer == big) << compressed;
    }
}

TEST_F(CHttpClientTest, AnswerBeyondTheBoundFailsTheRequest) {
    // One byte over kMaxAnswerBytes. In compressed mode the simulator gzips it, so the small
    // compressed answer is rejected on its decoded size.
    const std::string over(CHttpClient::kMaxAnswerBytes + 1, 'x');
    // Sent as it is, and sent compressed: a small gzip answer that decodes beyond the bound.
    Serve("/over", [&](const HttpRequest&) { return HttpResponse::Text(over); });
    for (const bool compressed : {false, true}) {
        std::string answer = "stale";
        EXPECT_FALSE(client.Request("GET", Url("/over").c_str(), nullptr, answer, compressed))
            << compressed;
        // A refused answer leaves the output empty, not holding the earlier "stale" text or a
        // partial body.
        EXPECT_TRUE(answer.empty()) << compressed;
    }
}

TEST_F(CHttpClientTest, FailuresReturnFalseWithoutHanging) {
    Serve("/cut", [](const HttpRequest&) { return HttpResponse::Text("unused"); });
    Serve("/silent", [](const HttpRequest&) { return HttpResponse::Text("unused"); });
    // One route drops the connection part-way through the answer; the other never answers.
    server().AddFault(kHost, "/cut", Fault{FaultKind::CloseMidAnswer});
    server().AddFault(kHost, "/silent", Fault{FaultKind::Silent});
    for (const char* path : {"/cut", "/silent"}) {
        std::string answer;
        EXPECT_FALSE(client.Request("GET", Url(path).c_str(), nullptr, answer, true)) << path;
        EXPECT_TRUE(answer.empty()) << path;
    }
    // The client stays usable after a failure.
    server().ClearFaults();
    std::string answer;
    // With the faults cleared, the same client and route succeed again.
    EXPECT_TRUE(client.Request("GET", Url("/cut").c_str(), nullptr, answer, true));
    EXPECT_EQ(answer, "unused");
}

TEST_F(CHttpClientTest, RefusesAddressesItCannotServeWithoutARequest) {
    // Bad text, a missing scheme, ftp and file schemes, and an address with no host: all are
    // refused.
    const char* urls[] = {"not a url", "design.shop.example/no-scheme", "ftp://files.example/a",
                          "file:///etc/passwd", "http://", ""};
    for (const char* url : urls) {
        std::string answer = "stale";
        EXPECT_FALSE(client.Request("GET", url, nullptr, answer, true)) << url;
        EXPECT_TRUE(answer.empty()) << url;
    }
    std::string answer;
    EXPECT_FALSE(client.Request("GET", nullptr, nullptr, answer, true));
    // No refused address led to any request reaching the simulator, the null address included.
    EXPECT_TRUE(server().Requests().empty());
}

TEST_F(CHttpClientTest, SetCookieLinesFillTheJarAndRebuildTheHeader) {
    // The first answer sets a and b; the second sets a to an empty value.
    std::vector<std::vector<std::string>> answers = {
        {"a=1; path=/", "b=2"},
        {"a=; path=/"},  // the server clears a
    };
    size_t next = 0;
    Serve("/cookies", [&](const HttpRequest&) {
        HttpResponse response = HttpResponse::Text("ok");
        for (const std::string& value : answers[next])
            response.SetCookie(value);
        ++next;
        return response;
    });
    std::string answer;
    ASSERT_TRUE(client.Request("GET", Url("/cookies").c_str(), nullptr, answer, true));
    // Only name=value pairs go into the header; the path attribute is dropped.
    EXPECT_EQ(client.CookieHeader(), "a=1; b=2");
    ASSERT_TRUE(client.Request("GET", Url("/cookies").c_str(), nullptr, answer, true));
    // An empty value drops the name from the header, but the jar keeps it with an empty value.
    EXPECT_EQ(client.CookieHeader(), "b=2");
    EXPECT_EQ(client.CookieJar(), (std::map<std::string, std::string>{{"a", ""}, {"b", "2"}}));

    // The path has no route, yet the request still gets an answer; the check is the cookie it
    // carried.
    ASSERT_TRUE(client.Request("GET", Url("/other").c_str(), nullptr, answer, true));
    EXPECT_EQ(LastRequest().Cookie("b"), "2");
}

TEST_F(CHttpClientTest, SetCookiesTextIsSentUnchangedUntilAnAnswerSetsACookie) {
    Serve("/plain", [](const HttpRequest&) { return HttpResponse::Text("ok"); });
    Serve("/sets", [](const HttpRequest&) { return HttpResponse::Text("ok").SetCookie("m=3"); });
    // This text is sent unchanged until some answer sets a cookie.
    client.SetCookies("y=2; x=1");
    std::string answer;
    ASSERT_TRUE(client.Request("GET", Url("/plain").c_str(), nullptr, answer, true));
    EXPECT_EQ(LastRequest().Header("Cookie"), "y=2; x=1");

    ASSERT_TRUE(client.Request("GET", Url("/sets").c_str(), nullptr, answer, true));
    EXPECT_EQ(client.CookieHeader(), "m=3; x=1; y=2");  // rebuilt from the jar in name order
    ASSERT_TRUE(client.Request("GET", Url("/plain").c_str(), nullptr, answer, true));
    const HttpRequest request = LastRequest();
    EXPECT_EQ(request.Cookie("x"), "1");
    EXPECT_EQ(request.Cookie("y"), "2");
    // After rebuilding, the pairs first given to SetCookies are still sent along with the new one.
    EXPECT_EQ(request.Cookie("m"), "3");
}

TEST_F(CHttpClientTest, CookieTextIsSplitIntoJarPairs) {
    using Jar = std::map<std::string, std::string>;
    struct Case {
        const char* text;
        Jar jar;
    } cases[] = {
        {"x=1; y=2", {{"x", "1"}, {"y", "2"}}},
        {"x=1; y=2;", {{"x", "1"}, {"y", "2"}}},
        {"token=a=b; k=v", {{"token", "a=b"}, {"k", "v"}}},
        {"=v; k=w", {{"", "v"}, {"k", "w"}}},  // "=" as the very first character counts
        {"flag; k=w", {{"k", "w"}}},           // a part without "=" holds no pair
        {"k=", {{"k", ""}}},
        {"no pairs", {}},
        {"", {}},
        // The separator is taken to be "; ": without the space the next name loses a character.
        {"a=1;bc=2", {{"a", "1"}, {"c", "2"}}},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh client so jars from earlier cases do not mix in.
        CHttpClient fresh(kAgent);
        fresh.SetCookies(c.text);
        EXPECT_EQ(fresh.CookieJar(), c.jar) << c.text;
        // The header is always the text exactly as given, even where the jar parsed from it
        // differs; "a=1;bc=2" is sent as written although the jar holds c=2.
        EXPECT_EQ(fresh.CookieHeader(), c.text) << c.text;
    }
}

TEST_F(CHttpClientTest, PostFileStreamsHeadFileAndTail) {
    ScratchFolder folder;
    std::string content;
    for (int i = 0; content.size() < 100000; ++i)
        content += char(i * 7 + (i >> 8));
    ornavel_test::WriteFileBytes(folder / "picture.jpg", content);
    const std::string head = "--BOUNDARY\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n";
    const std::string tail = "\r\n--BOUNDARY--\r\n";
    Serve("/upload", [](const HttpRequest&) {
        // 35 bytes: the URL element, a NUL and trailing text.
        return HttpResponse::Text(std::string("<URL>http://img/1.jpg</URL>\0ignored", 35));
    });
    client.SetHeaders("http://design.shop.example/up", "multipart/form-data; boundary=BOUNDARY",
                      "XMLHttpRequest");
    client.SetCookies("s=1");

    std::string answer;
    ASSERT_TRUE(client.PostFile((folder / "picture.jpg").c_str(), Url("/upload").c_str(),
                                head.c_str(), tail.c_str(), answer));
    EXPECT_EQ(answer, "<URL>http://img/1.jpg</URL>");  // up to the first NUL

    const HttpRequest request = LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.body == head + content + tail);
    // Content-Length counts head, file and tail together.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(head.size() + content.size() +
                                                               tail.size()));
    EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data; boundary=BOUNDARY");
    EXPECT_EQ(request.Header("Referer"), "http://design.shop.example/up");
    EXPECT_EQ(request.Header("Cookie"), "s=1");
    EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(request.Header("Accept-Encoding"), "gzip, deflate");
    // x-requested-with was set through SetHeaders, yet a file post does not send it.
    EXPECT_FALSE(request.HasHeader("x-requested-with"));
}

TEST_F(CHttpClientTest, PostFileRefusesWhatItCannotSend) {
    ScratchFolder folder;
    ornavel_test::WriteFileBytes(folder / "ok.bin", "bytes");
    struct Case {
        const char* why;
        std::string file;
        std::string url;
    } cases[] = {
        {"missing file", (folder / "missing.bin").string(), Url("/upload")},
        {"folder", folder.Path(), Url("/upload")},
        {"unsupported scheme", (folder / "ok.bin").string(), "ftp://files.example/up"},
        {"malformed address", (folder / "ok.bin").string(), "::"},
    };
    for (const Case& c : cases) {
        std::string answer;
        EXPECT_FALSE(client.PostFile(c.file.c_str(), c.url.c_str(), "h", "t", answer)) << c.why;
    }
    std::string answer;
    EXPECT_FALSE(client.PostFile(nullptr, Url("/upload").c_str(), "h", "t", answer));
    // Every refusal, the null file name included, happens before any request is sent.
    EXPECT_TRUE(server().Requests().empty());
}

TEST_F(CHttpClientTest, RequestsFromSeveralThreadsRunOneAfterAnother) {
    Serve("/echo", [](const HttpRequest& request) {
        return HttpResponse::Text("echo " + request.QueryParam("n"));
    });
    std::vector<std::thread> threads;
    // Each thread counts its own failures in its own slot, so no counter is shared between
    // threads.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::string n = std::to_string(t * 10 + i);
                std::string answer;
                // Each answer must echo its own n, so an answer handed to the wrong caller counts
                // as a failure.
                if (!client.Request("GET", Url("/echo?n=" + n).c_str(), nullptr, answer, true) ||
                    answer != "echo " + n)
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    // Four threads times five requests: all 20 reached the simulator.
    EXPECT_EQ(server().Requests().size(), 20u);
}

// The login browser, the program and the library share one cookie store: what an answer to one
// client sets, the other sends.
TEST_F(CHttpClientTest, ProgramAndLibraryClientsShareTheCookieStore) {
    Serve("/login", [](const HttpRequest&) {
        return HttpResponse::Text("ok").SetCookie("_tb_session=from-program; path=/");
    });
    Serve("/lib-login", [](const HttpRequest&) {
        return HttpResponse::Text("ok").SetCookie("lib_cookie=from-library; path=/");
    });
    Serve("/check", [](const HttpRequest&) { return HttpResponse::Text("ok"); });

    std::string answer;
    ASSERT_TRUE(client.Request("GET", Url("/login").c_str(), nullptr, answer, true));
    // A client from the library; the assertions expect SendRequest to return 1 on success.
    HttpClient library;
    std::u16string wide;
    ASSERT_EQ(library.SendRequest(1, u"http://design.shop.example/check", nullptr, false, wide), 1);
    // The library's request carries the cookie that an answer to the program's client set.
    EXPECT_EQ(LastRequest().Cookie("_tb_session"), "from-program");

    HttpClient libraryLogin;
    ASSERT_EQ(libraryLogin.SendRequest(1, u"http://design.shop.example/lib-login", nullptr, false,
                                       wide),
              1);
    // A new program client, not the one used above, sends both cookies, so the store is not held
    // per client object.
    CHttpClient other(kAgent);
    ASSERT_TRUE(other.Request("GET", Url("/check").c_str(), nullptr, answer, false));
    EXPECT_EQ(LastRequest().Cookie("lib_cookie"), "from-library");
    EXPECT_EQ(LastRequest().Cookie("_tb_session"), "from-program");
}

}  // namespace
