// Reading requests from raw bytes: each row is the text a client sends and what the server must
// make of it, fed whole and one byte at a time (a socket may deliver any split).
#include <gtest/gtest.h>

#include "marketsim/RequestParser.h"

using marketsim::HttpRequest;
using marketsim::RequestParser;

namespace {

// One readable request text with the fields the parser must extract from it; the host is expected
// lower-cased and without its port.
struct ParseCase {
    const char* why;
    std::string raw;
    const char* method;
    const char* host;
    const char* path;
    const char* query;
    std::string body;
};

// The rows cover both kinds of request target. In an absolute URL the host comes from the URL
// itself, even with user info or a port. In origin form it comes from a Host header matched
// regardless of case. A URL with no path gets "/" and the fragment is dropped. A chunked body is
// expected to come out as its joined bytes.
std::vector<ParseCase> ReadableCases() {
    return {
        {"proxy form with port and query", "GET http://Design.Example:80/shop/design.htm?a=1&b=2 HTTP/1.1\r\n\r\n",
         "GET", "design.example", "/shop/design.htm", "a=1&b=2", ""},
        {"proxy form without a path", "GET http://portal.example HTTP/1.1\r\n\r\n", "GET", "portal.example", "/", "",
         ""},
        {"proxy form with only a query", "GET http://portal.example?quicklogin=true HTTP/1.1\r\n\r\n", "GET",
         "portal.example", "/", "quicklogin=true", ""},
        {"origin form takes the Host header", "POST /json HTTP/1.1\r\nHOST: Pic.Example:8080\r\nContent-Length: 3\r\n\r\nabc",
         "POST", "pic.example", "/json", "", "abc"},
        {"user info and a fragment are no part of host or path",
         "GET http://user:pw@h.example/p?q=1#frag HTTP/1.1\r\n\r\n", "GET", "h.example", "/p", "q=1", ""},
        {"bare line feeds end lines too", "POST http://h.example/p HTTP/1.1\nContent-Length: 2\n\nok", "POST",
         "h.example", "/p", "", "ok"},
        {"chunked body with a CR LF inside a chunk",
         "POST http://h.example/p HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\na\r\nb\r\n0\r\n\r\n", "POST",
         "h.example", "/p", "", "a\r\nb"},
        {"body bytes with NUL and high bytes", "POST http://h.example/p HTTP/1.1\r\nContent-Length: 4\r\n\r\n" +
                                                   std::string("\0\xd6\xd0\n", 4),
         "POST", "h.example", "/p", "", std::string("\0\xd6\xd0\n", 4)},
        {"blank lines before the request line", "\r\n\r\nGET http://h.example/ HTTP/1.0\r\n\r\n", "GET", "h.example",
         "/", "", ""},
    };
}

void ExpectParsed(const ParseCase& c, const HttpRequest& request) {
    EXPECT_EQ(request.method, c.method) << c.why;
    EXPECT_EQ(request.host, c.host) << c.why;
    EXPECT_EQ(request.path, c.path) << c.why;
    EXPECT_EQ(request.query, c.query) << c.why;
    EXPECT_EQ(request.body, c.body) << c.why;
}

// Each case is parsed twice: whole, and one byte at a time. In the byte-wise run, every call
// before the last byte must return NeedMore; an earlier Complete would mean the parser ended the
// request too soon.
TEST(RequestParserTest, ReadsRequestsWholeAndByteByByte) {
    for (const ParseCase& c : ReadableCases()) {
        RequestParser whole;
        ASSERT_EQ(whole.Feed(c.raw.data(), c.raw.size()), RequestParser::Status::Complete) << c.why;
        ExpectParsed(c, whole.Take());

        RequestParser pieces;
        RequestParser::Status status = RequestParser::Status::NeedMore;
        for (std::size_t i = 0; i < c.raw.size(); ++i) {
            ASSERT_EQ(status, RequestParser::Status::NeedMore) << c.why << " at byte " << i;
            status = pieces.Feed(&c.raw[i], 1);
        }
        ASSERT_EQ(status, RequestParser::Status::Complete) << c.why;
        const HttpRequest request = pieces.Take();
        ExpectParsed(c, request);
        // Leading blank lines are not part of the request.
        EXPECT_EQ(request.raw, c.raw.substr(c.raw.find_first_not_of("\r\n"))) << c.why;
    }
}

// Repeated headers stay as separate entries in arrival order. A continuation line starting with a
// tab is joined to the previous value with a single space.
TEST(RequestParserTest, KeepsHeadersInOrderAndJoinsFoldedLines) {
    const std::string raw = "GET http://h.example/ HTTP/1.1\r\nCookie: a=1\r\nX-Long: one\r\n\ttwo\r\nCookie: b=2\r\n\r\n";
    RequestParser parser;
    ASSERT_EQ(parser.Feed(raw.data(), raw.size()), RequestParser::Status::Complete);
    const HttpRequest request = parser.Take();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Cookie", "a=1"}, {"X-Long", "one two"}, {"Cookie", "b=2"}};
    EXPECT_EQ(request.headers, expected);
    EXPECT_EQ(request.version, "HTTP/1.1");
}

// One feed carries a whole request, a second whole request and the start of a third, and Take
// returns only the first. Feed with no new bytes goes on with what is buffered, so requests
// already received need no further socket reads.
TEST(RequestParserTest, GoesOnWithTheBytesAfterARequest) {
    const std::string raw = "POST http://h.example/1 HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"
                            "GET http://h.example/2 HTTP/1.1\r\n\r\nGET http://h.exa";
    RequestParser parser;
    ASSERT_EQ(parser.Feed(raw.data(), raw.size()), RequestParser::Status::Complete);
    EXPECT_EQ(parser.Take().path, "/1");
    ASSERT_EQ(parser.Feed(nullptr, 0), RequestParser::Status::Complete);
    const HttpRequest second = parser.Take();
    EXPECT_EQ(second.path, "/2");
    EXPECT_EQ(second.raw, "GET http://h.example/2 HTTP/1.1\r\n\r\n");
    // The third request is still incomplete, so an empty feed reports NeedMore; the later bytes
    // continue it where it broke off.
    EXPECT_EQ(parser.Feed(nullptr, 0), RequestParser::Status::NeedMore);
    const std::string rest = "mple/3 HTTP/1.1\r\n\r\n";
    ASSERT_EQ(parser.Feed(rest.data(), rest.size()), RequestParser::Status::Complete);
    EXPECT_EQ(parser.Take().raw, "GET http://h.example/3 HTTP/1.1\r\n\r\n");
}

// After a head with "Expect: 100-continue", the parser reports NeedMore with the head complete,
// which is the point where the interim 100 answer belongs. Once the body has arrived,
// ExpectsContinue is false again.
TEST(RequestParserTest, TellsWhenTheClientWaitsForContinue) {
    const std::string head = "POST http://h.example/p HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    RequestParser parser;
    ASSERT_EQ(parser.Feed(head.data(), head.size()), RequestParser::Status::NeedMore);
    EXPECT_TRUE(parser.HeadComplete());
    EXPECT_TRUE(parser.ExpectsContinue());
    ASSERT_EQ(parser.Feed("ab", 2), RequestParser::Status::Complete);
    EXPECT_FALSE(parser.ExpectsContinue());
}

// The too-long head never reaches a blank line but exceeds kMaxHeadBytes, so it must be refused
// before its end is seen. Each case expects Bad together with an error text. Bad must also stick:
// further bytes do not bring the parser back.
TEST(RequestParserTest, RefusesWhatItCannotRead) {
    const std::string tooLongHead = "GET http://h.example/ HTTP/1.1\r\nX: " + std::string(RequestParser::kMaxHeadBytes, 'a');
    const std::pair<const char*, std::string> cases[] = {
        {"no blank in the request line", "GARBAGE\r\n\r\n"},
        {"not HTTP/1.x", "GET http://h.example/ HTTP/2.0\r\n\r\n"},
        {"no host anywhere", "GET /p HTTP/1.1\r\n\r\n"},
        {"header line without colon", "GET http://h.example/ HTTP/1.1\r\nbroken\r\n\r\n"},
        {"two different lengths", "POST http://h.example/ HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"},
        {"length not a number", "POST http://h.example/ HTTP/1.1\r\nContent-Length: 1x\r\n\r\n"},
        {"transfer coding that ends in something else", "POST http://h.example/ HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n"},
        {"chunk size not hexadecimal", "POST http://h.example/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n"},
        {"chunk longer than its size", "POST http://h.example/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n"},
        {"body larger than accepted", "POST http://h.example/ HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n"},
        {"head without end beyond the limit", tooLongHead},
    };
    for (const auto& c : cases) {
        RequestParser parser;
        EXPECT_EQ(parser.Feed(c.second.data(), c.second.size()), RequestParser::Status::Bad) << c.first;
        EXPECT_FALSE(parser.Error().empty()) << c.first;
        EXPECT_EQ(parser.Feed("\r\n", 2), RequestParser::Status::Bad) << c.first;
    }
}

}  // namespace
