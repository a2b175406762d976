// Scans of the shop-design page: the layout link, the token of pages whose token input is written
// otherwise, the left custom module's edit address. Narrow literals here are GBK bytes, as in the
// program.
#include <gtest/gtest.h>

#include <string>

#include "publisher/DesignPageFacts.h"

namespace {

// One scan input with its expected result; an empty expected string means nothing is found. The
// text in why is printed when a case fails.
struct ScanCase {
    const char* why;
    std::string page;
    std::string expected;
};

// FindLayoutLink takes the last href before the link text and only a quoted address. The first
// quote after it of either kind ends the address, so "/x'y" gives "/x". Without an opening quote,
// or without a closing quote before the link text, nothing is found.
TEST(FindLayoutLink, TakesTheQuotedAddressOfTheNearestHrefBeforeTheLinkText) {
    const ScanCase cases[] = {
        {"double quotes", "<li><a href=\"http://d/design.htm?shop_id=1\">布局</a></li>", "http://d/design.htm?shop_id=1"},
        {"single quotes", "<a href='/design.htm'>布局</a>", "/design.htm"},
        {"other attributes after the address", "<a href=\"/x\" target=\"_self\">布局</a>", "/x"},
        {"the nearest href wins", "<a href=\"/first\">首页</a><a href=\"/second\">布局</a>", "/second"},
        {"mixed quotes: any quote closes", "<a href=\"/x'y\">布局</a>", "/x"},
        {"unquoted address", "<a href=/design.htm>布局</a>", ""},
        {"quote opened but not closed before the link text", "<a href=\"/design.htm>布局</a>", ""},
        {"no link text", "<a href=\"/design.htm\">装修</a>", ""},
        {"link text without any href before it", "<span>布局</span><a>布局</a>", ""},
        {"the link text at the start", ">布局</a><a href=\"/x\">", ""},
    };
    // The reason is streamed into each failure, so a failing case names itself.
    for (const ScanCase& c : cases) EXPECT_EQ(FindLayoutLink(c.page), c.expected) << c.why;
}

TEST(ScanForToken, TakesTheFirstUsableRunOfLettersAndDigits) {
    // Eleven spaces put the first occurrence at offset 11, the first offset the scan looks at; the
    // case "_tb_token_=early" at offset 0 is therefore not found.
    const std::string pad(11, ' ');
    // In the case for an empty occurrence, the value at offset 22 is "&", so it is empty. The
    // occurrence holding t3 starts right after that, inside the 11 skipped bytes, so the scan
    // lands on t4.
    const ScanCase cases[] = {
        {"in a link", pad + "<a href=\"/x?_tb_token_=ab12&y=1\">", "ab12"},
        {"at the end of the page", pad + "_tb_token_=Zz9", "Zz9"},
        {"a run stops at the first other byte", pad + "_tb_token_=ab-cd", "ab"},
        {"the search starts at offset 11", "_tb_token_=early", ""},
        {"an occurrence from offset 11 on counts", std::string(11, 'x') + "_tb_token_=t1", "t1"},
        {"an empty run is passed over", pad + "_tb_token_=&" + std::string(20, ' ') + "_tb_token_=t2", "t2"},
        {"the next search starts 11 bytes after an empty occurrence",
         pad + "_tb_token_=&_tb_token_=t3" + std::string(20, ' ') + "_tb_token_=t4", "t4"},
        {"255 characters are a token", pad + "_tb_token_=" + std::string(255, 'a'), std::string(255, 'a')},
        {"256 characters are not", pad + "_tb_token_=" + std::string(256, 'a'), ""},
        {"a long run is passed over for a later one",
         pad + "_tb_token_=" + std::string(300, 'a') + " _tb_token_=t5", "t5"},
        {"no occurrence", pad + "<input name=\"_tb_token_\" value=\"v\">", ""},
    };
    // A token is a run of letters and digits of at most 255 characters. A run of 256 or more is
    // rejected, and the scan goes on to a later occurrence, as with the 300-character run followed
    // by t5.
    for (const ScanCase& c : cases) EXPECT_EQ(ScanForToken(c.page), c.expected) << c.why;
}

// FindLeftModuleUri looks for the region marker data-modules="sub" and then takes the first module
// with prototype id 3 after it. A prototype-3 module in the "main" region before the marker, or a
// prototype-6 module after it, is not taken.
TEST(FindLeftModuleUri, TakesTheFirstCustomModuleAfterTheLeftRegionStarts) {
    const ScanCase cases[] = {
        {"custom module in the left region",
         "<div data-modules=\"main\"><div data-prototypeid=\"3\" data-uri=\"/main\"></div></div>"
         "<div data-modules=\"sub\"><div data-prototypeid=\"6\" data-uri=\"/six\"></div>"
         "<div data-prototypeid=\"3\" data-uri=\"/left?pageId=1&moduleId=2\"></div></div>",
         "/left?pageId=1&moduleId=2"},
        {"the region marker at the first byte", "data-modules=\"sub\" data-prototypeid=\"3\" data-uri=\"/l\"", "/l"},
        {"no left region", "<div data-modules=\"main\" data-prototypeid=\"3\" data-uri=\"/m\">", ""},
        {"no custom module after it", "<div data-modules=\"sub\" data-prototypeid=\"6\" data-uri=\"/s\">", ""},
        {"address not quoted with a double quote", "data-modules=\"sub\" data-prototypeid=\"3\" data-uri='/l'", ""},
        {"empty address", "data-modules=\"sub\" data-prototypeid=\"3\" data-uri=\"\"", ""},
        {"no closing quote", "data-modules=\"sub\" data-prototypeid=\"3\" data-uri=\"/l", ""},
    };
    for (const ScanCase& c : cases) {
        // The output starts as "(previous)" so each case can check that a failed scan leaves it
        // untouched.
        std::string uri = "(previous)";
        const bool found = FindLeftModuleUri(c.page, uri);
        // The return value must agree with the result: true exactly when a non-empty address is
        // expected.
        EXPECT_EQ(found, !c.expected.empty()) << c.why;
        EXPECT_EQ(uri, found ? c.expected : "(previous)") << c.why;
    }
}

TEST(AddressOnHost, JoinsWithExactlyOneSlash) {
    EXPECT_EQ(AddressOnHost("d.test", "/common/edit_module.htm?a=1"), "http://d.test/common/edit_module.htm?a=1");
    EXPECT_EQ(AddressOnHost("d.test", "common/edit_module.htm"), "http://d.test/common/edit_module.htm");
    EXPECT_EQ(AddressOnHost("d.test", ""), "http://d.test/") << "an empty edit address is the host's root";
}

}  // namespace
