// Reading a custom module's content from a parsed design page: raw page fragments and the result
// the service's markup must give.
#include <gtest/gtest.h>

#include <string>

#include "DesignPage.h"
#include "DesignPageDocument.h"

namespace {

// The module every content case searches for. Its id, prototype id and uri must equal a div's
// data-id, data-prototypeid and data-uri attributes.
const PageModule kModule{u"201", u"3", u"/x?pageId=1&moduleId=201&inBody=true"};

// Widens the decimal text one char per code unit. This is correct only because std::to_string
// gives ASCII digits.
std::u16string Digits(int number) {
    std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

// A start tag that has a class before exactly kModule's three attributes. Cases append the custom
// area and the closing tags after it.
const std::u16string kModuleOpen =
    u"<div class=\"J_TModule\" data-id=\"201\" data-prototypeid=\"3\" "
    u"data-uri=\"/x?pageId=1&moduleId=201&inBody=true\">";

// result is the expected return value: 1 when the module is found, 0 when it is not. content is
// checked only when result is 1.
struct ContentCase {
    const char* why;
    std::u16string page;
    int result;
    std::u16string content;
};

TEST(DesignPageDocument, ReadsModuleContentFromRawPages) {
    const ContentCase cases[] = {
        {"content element after the custom area: its source text, start tag to end tag",
         kModuleOpen + u"<div class=\"custom-area\"><div class='c'><p>Hi <b>there</b></p></div></div></div>",
         1, u"<div class='c'><p>Hi <b>there</b></p></div>"},
        {"placeholder span: a module without content yet",
         kModuleOpen + u"<div class=\"custom-area\"><span class=\"moduleBodyInfo\">x</span></div></div>", 1, u""},
        {"any other span is not the module's content",
         kModuleOpen + u"<div class=\"custom-area\"><span class=\"note\">x</span></div></div>", 0, u""},
        {"Chinese content comes back as the same wide text",
         kModuleOpen + u"<div class=\"custom-area\"><p>店铺公告</p></div></div>", 1, u"<p>店铺公告</p>"},
        {"module not on the page",
         u"<div data-id=\"202\" data-prototypeid=\"3\" data-uri=\"/y\"><div class=\"custom-area\"><p>a</p></div></div>",
         0, u""},
        {"attributes compare exactly: another uri is another module",
         u"<div data-id=\"201\" data-prototypeid=\"3\" data-uri=\"/X?pageId=1&moduleId=201&inBody=true\">"
         u"<div class=\"custom-area\"><p>a</p></div></div>",
         0, u""},
        {"the module element must be a div",
         u"<section data-id=\"201\" data-prototypeid=\"3\" data-uri=\"/x?pageId=1&moduleId=201&inBody=true\">"
         u"<div class=\"custom-area\"><p>a</p></div></section>",
         0, u""},
        {"no custom area after the module", kModuleOpen + u"<p>a</p></div>", 0, u""},
        {"custom area is the last element of the page", kModuleOpen + u"<div class=\"custom-area\">text only</div></div>",
         0, u""},
        {"class must equal custom-area, not merely contain it",
         kModuleOpen + u"<div class=\"custom-area wide\"><p>a</p></div></div>", 0, u""},
        {"the first element of a module wins over a later copy",
         kModuleOpen + u"<div class=\"custom-area\"><p>first</p></div></div>" + kModuleOpen +
             u"<div class=\"custom-area\"><p>second</p></div></div>",
         1, u"<p>first</p>"},
        {"the custom area is the next one after the module, even outside it",
         kModuleOpen + u"</div><div class=\"custom-area\"><em>later</em></div>", 1, u"<em>later</em>"},
        {"an unclosed content element yields its start tag; nothing after it is lost to a crash",
         kModuleOpen + u"<div class=\"custom-area\"><div class=\"c\">dangling", 1, u"<div class=\"c\">"},
        {"stray end tags and an unterminated tag around the module do not hide it",
         u"</span></div>" + kModuleOpen + u"<div class=\"custom-area\"><p>ok</p></div></div></td><a href=\"", 1,
         u"<p>ok</p>"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.why);
        DesignPageDocument document(c.page);
        // The sentinel proves that a found module's empty content, as with the placeholder span,
        // was actually written by the call.
        std::u16string content = u"untouched";
        int result = document.ReadModuleContent(kModule, content);
        EXPECT_EQ(c.result, result);
        if (c.result == 1) {
            EXPECT_EQ(c.content, content);
        }
        // The one-shot form parses the page itself and must agree.
        std::u16string again;
        // The free function must return the same result as the document. When that result is 1,
        // its content must also match.
        EXPECT_EQ(result, ReadModuleContent(c.page, kModule, again));
        if (result == 1) {
            EXPECT_EQ(content, again);
        }
    }
}

// An empty page gives -1 in both forms. This keeps it apart from 0, which is a page that lacks the
// module.
TEST(DesignPageDocument, EmptyPageIsMinusOne) {
    std::u16string content;
    EXPECT_EQ(-1, ReadModuleContent(u"", kModule, content));
    DesignPageDocument document(u"");
    EXPECT_EQ(-1, document.ReadModuleContent(kModule, content));
}

// One parse serves every module of the page, each with its own custom area.
TEST(DesignPageDocument, OneParseReadsEveryModule) {
    // Builds 50 modules with ids 900 to 949, each with its own uri and custom area. Every third
    // module (i = 0, 3, 6, …) holds only the placeholder span; the rest hold a paragraph naming
    // their id.
    std::u16string page = u"<html><body>";
    for (int i = 0; i < 50; ++i) {
        std::u16string id = Digits(900 + i);
        page += u"<div data-id=\"" + id + u"\" data-prototypeid=\"3\" data-uri=\"/m?moduleId=" + id +
                u"&x=1\"><div class=\"custom-area\">";
        page += (i % 3 == 0) ? u"<span class=\"moduleBodyInfo\"></span>" : u"<p>text " + id + u"</p>";
        page += u"</div></div>";
    }
    page += u"</body></html>";
    DesignPageDocument document(page);
    for (int i = 0; i < 50; ++i) {
        std::u16string id = Digits(900 + i);
        std::u16string content = u"untouched";
        // Each module is looked up by the same id and uri that were written. ASSERT stops at the
        // first one not found and reports its index.
        ASSERT_EQ(1, document.ReadModuleContent({id, u"3", u"/m?moduleId=" + id + u"&x=1"}, content)) << i;
        // For example, i = 0 gives id 900, a placeholder and empty content, while i = 1 gives
        // "<p>text 901</p>".
        EXPECT_EQ((i % 3 == 0) ? u"" : u"<p>text " + id + u"</p>", content) << i;
    }
}

// Text that GBK cannot hold, control bytes and broken markup go to the parser as they are.
TEST(DesignPageDocument, HostileTextDoesNotCrash) {
    std::u16string page = kModuleOpen + u"<div class=\"custom-area\"><p>\U0001F600 \xFFFE\x0001<<>>=\"'</p>";
    // The script and the comment are both left open up to the end of the page.
    page += u"<script>if (a<b) {</scr";
    page += u"<!-- open comment <div";
    DesignPageDocument document(page);
    std::u16string content;
    // The module must still be found, and its content must begin with the paragraph's start tag;
    // the rest of the content is not pinned down.
    EXPECT_EQ(1, document.ReadModuleContent(kModule, content));
    EXPECT_EQ(0u, content.find(u"<p>"));
}

}  // namespace
