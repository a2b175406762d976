// Reading the save form and the three layout sections from raw design pages.
#include <gtest/gtest.h>

#include <string>

#include "LayoutModulesText.h"
#include "LayoutWriter.h"

namespace {

// The two hidden inputs are what the parser returns as layout.fields, in page order.
const std::u16string kForm =
    u"<form id=\"J_Save\" method=\"post\"><input type=\"hidden\" name=\"_tb_token_\" value=\"tok\">"
    u"<input type=\"hidden\" name=\"pageId\" value=\"77\"/></form>";

// The inner layout element's data-id is "5" followed by the first letter of the section id, so
// "hd-simple" gives "5h". This lets the tests see that section ids come from that element and not
// from the outer div.
std::u16string Section(const std::u16string& id, const std::u16string& regions) {
    return u"<div class=\"layout section\" id=\"" + id + u"\"><div class=\"J_TLayout grid\" data-id=\"5" +
           id.substr(0, 1) + u"\" data-prototypeid=\"9\">" + regions + u"</div></div>";
}

// The attributes must start with a space, as in " data-modules=\"main\""; an empty string gives a
// region with no name.
std::u16string Region(const std::u16string& attributes, const std::u16string& inner) {
    return u"<div class=\"J_TRegion col\"" + attributes + u">" + inner + u"</div>";
}

std::u16string B(const std::u16string& id, const std::u16string& prototypeId) {
    return u"<b data-id=\"" + id + u"\" data-prototypeid=\"" + prototypeId + u"\"></b>";
}

// The sections are put inside the element with id "content", which is the only place the parser
// counts them.
std::u16string Page(const std::u16string& form, const std::u16string& sections) {
    return u"<html><body>" + form + u"<div id=\"content\">" + sections + u"</div></body></html>";
}

const std::u16string kHead = Section(u"hd-simple", Region(u" data-modules=\"main\"", B(u"101", u"2")));
const std::u16string kFoot = Section(u"ft-simple", Region(u" data-modules=\"main\"", B(u"301", u"4")));

struct PageCase {
    const char* why;
    std::u16string page;
    int result;
    std::string body;   // body modules as region:prototype/id words
};

// A result of 1 means the form and all three sections were read, and 0 means something was
// missing. The body can still hold modules read before the failure, as in "no foot section". With
// the foot first, the result is 1 but the body stays empty.
TEST(LayoutPage, ReadsSectionsFromRawPages) {
    const PageCase cases[] = {
        {"two regions, modules nested at any depth inside them",
         Page(kForm, kHead +
                         Section(u"bd-simple", Region(u" data-modules=\"main\"", u"<div>" + B(u"201", u"3") + u"<p>" +
                                                                                    B(u"202", u"6") + u"</p></div>") +
                                                   Region(u" data-modules=\"sub\"", B(u"203", u"3"))) +
                         kFoot),
         1, "main:3/201 main:6/202 sub:3/203"},
        {"a region without a name keeps the previous region's name",
         Page(kForm, kHead + Section(u"bd-simple", Region(u" data-modules=\"sub\"", B(u"1", u"3")) + Region(u"", B(u"2", u"6"))) +
                         kFoot),
         1, "sub:3/1 sub:6/2"},
        {"b elements need both data-id and data-prototypeid; other tags are not modules",
         Page(kForm, kHead +
                         Section(u"bd-simple", Region(u" data-modules=\"main\"",
                                                      u"<b data-id=\"1\"></b><i data-id=\"2\" data-prototypeid=\"3\"></i>" +
                                                          B(u"3", u"3"))) +
                         kFoot),
         1, "main:3/3"},
        {"a save form whose id is written in lower case is still found",
         Page(u"<form id=\"j_save\"><input name=\"a\" value=\"1\"></form>", kHead + Section(u"bd-simple", u"") + kFoot), 1,
         ""},
        {"no save form", Page(u"<form id=\"other\"><input name=\"a\" value=\"1\"></form>", kHead + kFoot), 0, ""},
        {"no foot section", Page(kForm, kHead + Section(u"bd-simple", Region(u" data-modules=\"main\"", B(u"1", u"3")))),
         0, "main:3/1"},
        {"sections only count inside the content element",
         u"<html>" + kForm + kFoot + u"<div id=\"content\">" + kHead + u"</div></html>", 0, ""},
        {"foot first: reading ends there, a later body is not read",
         Page(kForm, kHead + kFoot + Section(u"bd-simple", Region(u" data-modules=\"main\"", B(u"1", u"3")))), 1, ""},
        {"unclosed tags and stray end tags around the layout",
         u"<html><body>" + kForm + u"</td></span><p><p><div id=\"content\">" + kHead +
             Section(u"bd-simple", Region(u" data-modules=\"main\"", B(u"1", u"3") + u"<br><img src=x>")) + kFoot +
             u"</div><div><span><a href=\"",
         1, "main:3/1"},
        {"an unclosed content element loses its children when an outer element closes: not found",
         Page(kForm + u"<p>", kHead + Section(u"bd-simple", u"") + kFoot + u"<div><span>"), 0, ""},
        {"a page without any of the markup", u"<html><body>请登录</body></html>", 0, ""},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh layout, so modules from an earlier page cannot leak into the
        // checked body.
        PageLayout layout;
        EXPECT_EQ(c.result, ParseLayoutPage(c.page, layout));
        EXPECT_EQ(c.body, WordsOf(layout.body));
    }
}

TEST(LayoutPage, ReadsFormFieldsAndSectionIds) {
    std::u16string page =
        Page(kForm, kHead + Section(u"bd-simple", Region(u" data-modules=\"main\"", B(u"201", u"3"))) + kFoot);
    PageLayout layout;
    ASSERT_EQ(1, ParseLayoutPage(page, layout));
    ASSERT_EQ(2u, layout.fields.size());
    EXPECT_EQ(u"_tb_token_", layout.fields[0].first);
    EXPECT_EQ(u"tok", layout.fields[0].second);
    EXPECT_EQ(u"pageId", layout.fields[1].first);
    EXPECT_EQ(u"77", layout.fields[1].second);
    // The ids come from the inner layout elements: "5h", "5b" and "5f" are formed by Section from
    // "hd-simple", "bd-simple" and "ft-simple".
    EXPECT_EQ(u"5h", layout.head.id);
    EXPECT_EQ(u"9", layout.head.prototypeId);
    EXPECT_EQ(u"5b", layout.body.id);
    EXPECT_EQ(u"5f", layout.foot.id);
    EXPECT_EQ("main:2/101", WordsOf(layout.head));
    EXPECT_EQ("main:4/301", WordsOf(layout.foot));
}

// Region ordinals count the region elements of a section's layout.
TEST(LayoutPage, RegionOrdinalsFollowTheRegionElements) {
    // The three regions get ordinals 0, 1 and 2. The empty second region still counts, so both
    // modules of the third region carry ordinal 2 and ordinal 1 never appears.
    std::u16string page = Page(kForm, kHead +
                                          Section(u"bd-simple", Region(u" data-modules=\"main\"", B(u"1", u"3")) +
                                                                    Region(u" data-modules=\"sub\"", u"") +
                                                                    Region(u" data-modules=\"sub\"", B(u"2", u"3") + B(u"3", u"6"))) +
                                          kFoot);
    PageLayout layout;
    ASSERT_EQ(1, ParseLayoutPage(page, layout));
    ASSERT_EQ(3u, layout.body.modules.size());
    EXPECT_EQ(0, layout.body.modules[0].regionOrdinal);
    EXPECT_EQ(2, layout.body.modules[1].regionOrdinal);
    EXPECT_EQ(2, layout.body.modules[2].regionOrdinal);
}

// -1 for empty text is kept apart from 0, which the cases above return for pages that lack part of
// the markup.
TEST(LayoutPage, EmptyPageIsMinusOne) {
    PageLayout layout;
    EXPECT_EQ(-1, ParseLayoutPage(u"", layout));
}

}  // namespace
