// What handlers read from a request: headers, cookies, query and form parameters.
#include <gtest/gtest.h>

#include "marketsim/FormDecoding.h"
#include "marketsim/Server.h"

using marketsim::HttpRequest;

namespace {

// Each case pairs an encoded input with the exact bytes expected. The comparison is byte for byte,
// so multi-byte sequences are checked without any charset conversion. A malformed escape such as
// "%zz" or a trailing "%4" is expected to pass through unchanged rather than fail.
TEST(FormDecodeTest, DecodesPlusAndPercentToBytes) {
    const std::pair<const char*, std::string> cases[] = {
        {"a+b", "a b"},
        {"%41%2b%2B", "A++"},
        {"%E4%B8%AD%e6%96%87", "\xe4\xb8\xad\xe6\x96\x87"},  // UTF-8 bytes stay bytes
        {"%D6%D0", "\xd6\xd0"},                              // so do GBK bytes
        {"%00x", std::string("\0x", 2)},
        {"100%", "100%"},                                    // "%" without two hex digits stays
        {"%zz%4", "%zz%4"},
        {"", ""},
    };
    // Streaming the input after the check names the failing case, since every case in the loop
    // reports from the same line.
    for (const auto& c : cases) EXPECT_EQ(marketsim::FormDecode(c.first), c.second) << c.first;
}

// The expected pairs show the splitting rules. "&&" yields no pair, and a key with no "=" gets an
// empty value. "x%3Dy" splits on the literal "=" before decoding, so its value becomes "x=y". Keys
// are decoded too ("b+c" becomes "b c"), and a repeated key keeps both entries in their original
// order.
TEST(FormDecodeTest, SplitsPairsInOrder) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1"}, {"b c", "x=y"}, {"flag", ""}, {"a", "2"}};
    EXPECT_EQ(marketsim::ParseFormPairs("a=1&b+c=x%3Dy&&flag&a=2"), expected);
}

// Builds a request directly, without the parser, so these tests exercise only the accessors;
// method, host and path keep their defaults.
HttpRequest RequestWith(std::vector<std::pair<std::string, std::string>> headers, std::string query = "",
                        std::string body = "") {
    HttpRequest request;
    request.headers = std::move(headers);
    request.query = std::move(query);
    request.body = std::move(body);
    return request;
}

// Two header names differ only in case, and the first in header order is expected to win.
// HasHeader is what tells a present but empty header from an absent one, since Header returns ""
// for both.
TEST(HttpRequestTest, FindsHeadersWithoutRegardToCase) {
    const HttpRequest request = RequestWith({{"Content-Type", "text/plain"}, {"X-Empty", ""}, {"content-type", "second"}});
    EXPECT_EQ(request.Header("CONTENT-TYPE"), "text/plain");
    EXPECT_TRUE(request.HasHeader("x-empty"));
    EXPECT_EQ(request.Header("X-Empty"), "");
    EXPECT_FALSE(request.HasHeader("Referer"));
    EXPECT_EQ(request.Header("Referer"), "");
}

// Both header lines named Cookie, in different case, are read. The spaces around each pair are
// expected to be trimmed. "t" appears on both lines.
TEST(HttpRequestTest, ReadsCookiesFromEveryCookieLine) {
    const HttpRequest request = RequestWith({{"Cookie", "t=1; cookie2=abc=def ;  _tb_token_=tok"},
                                             {"cookie", "late=9; t=2"}});
    const std::pair<const char*, const char*> cases[] = {
        {"t", "1"},              // the first one wins
        {"cookie2", "abc=def"},  // a value may hold "="
        {"_tb_token_", "tok"},
        {"late", "9"},           // from the second line
        {"cookie", ""},          // names match whole
        {"missing", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(request.Cookie(c.first), c.second) << c.first;
}

// Query and body are looked up separately: "summary" exists only in the body and "id" only in the
// query, so each accessor must see only its own source. QueryParam returns the first of the
// repeated "id" values; FormParams returns all values in order.
TEST(HttpRequestTest, DecodesQueryAndFormParameters) {
    const HttpRequest request =
        RequestWith({}, "id=J_12&name=%E5%BA%97+1&id=J_13", "_tb_token_=a%2Bb&del_ids=1&del_ids=2&summary=%3Cdiv%3E+x");
    EXPECT_EQ(request.QueryParam("id"), "J_12");
    EXPECT_EQ(request.QueryParam("name"), "\xe5\xba\x97 1");
    EXPECT_EQ(request.QueryParam("summary"), "");
    EXPECT_EQ(request.FormParam("_tb_token_"), "a+b");
    EXPECT_EQ(request.FormParam("summary"), "<div> x");
    EXPECT_EQ(request.FormParams("del_ids"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(request.FormParams("id").empty());
}

}  // namespace
