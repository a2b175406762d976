// Changing the body section's module list and writing the service's layout text.
#include <gtest/gtest.h>

#include <string>

#include <platform/text.h>

#include "LayoutModulesText.h"
#include "LayoutWriter.h"

namespace {

// The expected text is unquoted: each section gives its id and pid, then lists its modules as
// {id,pid}. A word such as "main:3/201" becomes {id:201,pid:3}. The body's two main modules and
// one sub module come out as a main list followed by a sub list, in page order.
TEST(LayoutText, WritesTheServiceFormat) {
    LayoutSection head = SectionOf("11", "1", "main:2/101");
    LayoutSection body = SectionOf("12", "3", "main:3/201 main:6/202 sub:3/203");
    LayoutSection foot = SectionOf("13", "5", "main:4/301");
    EXPECT_EQ(u"{hd:[{id:11,pid:1,main:[{id:101,pid:2}]}],bd:[{id:12,pid:3,main:[{id:201,pid:3},{id:202,pid:6}],"
              u"sub:[{id:203,pid:3}]}],ft:[{id:13,pid:5,main:[{id:301,pid:4}]}]}",
              BuildLayoutText(head, body, foot));
}

TEST(LayoutText, BodyRunsAndSingleRegionSections) {
    // A body region that comes back after another is listed again; head and foot list every module
    // under their first module's region.
    LayoutSection head = SectionOf("1", "1", "main:2/10 sub:2/11");
    // The runs are sub (20), then main (21), then sub again (0), so the body gets three lists and
    // the key sub appears twice. Module id 0 is written as it stands.
    LayoutSection body = SectionOf("2", "3", "sub:3/20 main:3/21 sub:6/0");
    // A section without modules is written as its ids alone, so the text stays well formed.
    LayoutSection foot = SectionOf("3", "5", "");
    EXPECT_EQ(u"{hd:[{id:1,pid:1,main:[{id:10,pid:2},{id:11,pid:2}]}],"
              u"bd:[{id:2,pid:3,sub:[{id:20,pid:3}],main:[{id:21,pid:3}],sub:[{id:0,pid:6}]}],"
              u"ft:[{id:3,pid:5}]}",
              BuildLayoutText(head, body, foot));
}

// Before and after are the body's modules as words, and region is the region passed in. Judging by
// the cases, result 0 means the list was left alone, 1 means a custom module was added and 2 means
// one was moved.
struct EditCase {
    const char* why;
    std::string before;
    std::string region;
    int result;
    std::string after;
};

// Prototype 3 acts as the custom module, and an added one is always written with id 0. Worked
// case: in "main:6/1 main:4/2 main:3/3 main:5/4" the custom module sits third in the main run. It
// moves to the front of that run, the result is 2, and the other three keep their relative order.
TEST(LayoutEdit, PromoteCustomModule) {
    const EditCase cases[] = {
        {"custom module already leads the region: no change", "main:3/1 main:6/2 sub:3/3", "main", 0,
         "main:3/1 main:6/2 sub:3/3"},
        {"leading its run after another region counts as leading", "main:6/1 sub:3/2 sub:6/3", "sub", 0,
         "main:6/1 sub:3/2 sub:6/3"},
        {"third in its run: moved to the front, the others keep their order", "main:6/1 main:4/2 main:3/3 main:5/4",
         "main", 2, "main:3/3 main:6/1 main:4/2 main:5/4"},
        {"the last custom module of the region is the one that moves", "main:3/1 main:6/2 main:3/3", "main", 2,
         "main:3/3 main:3/1 main:6/2"},
        {"moved only to the front of its own run, not across another region", "main:6/1 sub:6/2 main:6/3 main:3/4",
         "main", 2, "main:6/1 sub:6/2 main:3/4 main:6/3"},
        {"none: added before the region's first module", "sub:6/1 main:6/2 main:4/3", "main", 1,
         "sub:6/1 main:3/0 main:6/2 main:4/3"},
        {"none and an empty region: added at the end", "main:6/1", "sub", 1, "main:6/1 sub:3/0"},
        {"custom modules of other regions do not count", "sub:3/1 main:6/2", "main", 1, "sub:3/1 main:3/0 main:6/2"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from a fresh section, so one case's edit never carries into the next.
        LayoutSection body = SectionOf("12", "3", c.before);
        EXPECT_EQ(c.result, PromoteCustomModule(body, Wide(c.region)));
        EXPECT_EQ(c.after, WordsOf(body));
    }
}

// The position counts modules of the named region only, not indexes in the whole list. In
// "main:6/2 sub:3/1 main:4/3", position 1 means before main:4/3, which is list index 2. A position
// equal to the region's count appends after its last module. A larger position returns 0 and
// leaves the list unchanged.
TEST(LayoutEdit, InsertModulePositions) {
    struct Case {
        const char* why;
        std::string before;
        size_t position;
        int result;
        std::string after;
    };
    const Case cases[] = {
        {"before the region's first module", "sub:3/1 main:6/2 main:4/3", 0, 1, "sub:3/1 main:3/0 main:6/2 main:4/3"},
        {"before the region's second module", "main:6/2 sub:3/1 main:4/3", 1, 1, "main:6/2 sub:3/1 main:3/0 main:4/3"},
        {"position equal to the count: after the region's last module", "main:6/2 main:4/3 sub:3/1", 2, 1,
         "main:6/2 main:4/3 main:3/0 sub:3/1"},
        {"beyond the count: nothing inserted", "main:6/2 sub:3/1", 2, 0, "main:6/2 sub:3/1"},
        {"empty region, position 0: end of the list", "sub:3/1", 0, 1, "sub:3/1 main:3/0"},
        {"empty region, position 1: nothing", "sub:3/1", 1, 0, "sub:3/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LayoutSection body = SectionOf("12", "3", c.before);
        EXPECT_EQ(c.result, InsertModule(body, u"3", u"main", c.position));
        EXPECT_EQ(c.after, WordsOf(body));
    }
}

TEST(LayoutEdit, InsertingIntoAnEmptyRegionKeepsTheOrder) {
    LayoutSection body = SectionOf("12", "3", "sub:3/1 sub:6/2");
    // The main region starts empty, so position 0 puts the first module at the end of the list.
    // Positions 1 and 2 then each equal the region's current count, so each module lands after the
    // previous one. This gives the order 3, 6, 3, with prototype 6 at i == 1.
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(1, InsertModule(body, i == 1 ? u"6" : u"3", u"main", i));
    EXPECT_EQ("sub:3/1 sub:6/2 main:3/0 main:6/0 main:3/0", WordsOf(body));
}

TEST(LayoutEdit, RemoveCustomModulesOfOneRegion) {
    // Only prototype 3 modules in the main region go (ids 1 and 4). sub:3/2 stays because it
    // belongs to another region, and main:6/3 stays because it is not custom.
    LayoutSection body = SectionOf("12", "3", "main:3/1 sub:3/2 main:6/3 main:3/4 sub:6/5");
    EXPECT_EQ(1, RemoveCustomModules(body, u"main"));
    EXPECT_EQ("sub:3/2 main:6/3 sub:6/5", WordsOf(body));
    // The second call still returns 1 although nothing is left to remove, so the return value does
    // not tell whether anything was removed.
    EXPECT_EQ(1, RemoveCustomModules(body, u"main"));
    EXPECT_EQ("sub:3/2 main:6/3 sub:6/5", WordsOf(body));
}

TEST(LayoutSave, BodyEncodesEveryValueWhole) {
    // The fields are written in their given order as name=value pairs, and the layout text is
    // appended last under the name "layout". A space becomes '+', '/' and '_' in values become %2F
    // and %5F, the names stay as written, and an empty value gives "empty=".
    SaveFormFields fields = {{u"_tb_token_", u"ab c"}, {u"action", u"shop/layout_action"}, {u"note", u"布局"}, {u"empty", u""}};
    LayoutSection head = SectionOf("11", "1", "main:2/101");
    LayoutSection body = SectionOf("12", "3", "main:3/201");
    LayoutSection foot = SectionOf("13", "5", "main:4/301");
    // The non-ASCII note is converted to the platform's ANSI code page before its bytes are
    // percent-encoded. The expected text is built from those same bytes, so the test follows
    // whatever code page the machine has.
    std::string note = plat::text::Utf16ToAnsi(u"布局");
    // The expected text below is formatted from exactly four bytes, so any other length must stop
    // the test here.
    ASSERT_EQ(4u, note.size());
    char expectedNote[32];
    // Each "%%%02X" prints a literal '%' followed by the byte as two upper-case hexadecimal
    // digits.
    snprintf(expectedNote, sizeof expectedNote, "%%%02X%%%02X%%%02X%%%02X", (unsigned char)note[0],
             (unsigned char)note[1], (unsigned char)note[2], (unsigned char)note[3]);
    EXPECT_EQ(u"_tb_token_=ab+c&action=shop%2Flayout%5Faction&note=" + Wide(expectedNote) +
                  u"&empty=&layout=%7Bhd%3A%5B%7Bid%3A11%2Cpid%3A1%2Cmain%3A%5B%7Bid%3A101%2Cpid%3A2%7D%5D%7D%5D%2C"
                  u"bd%3A%5B%7Bid%3A12%2Cpid%3A3%2Cmain%3A%5B%7Bid%3A201%2Cpid%3A3%7D%5D%7D%5D%2C"
                  u"ft%3A%5B%7Bid%3A13%2Cpid%3A5%2Cmain%3A%5B%7Bid%3A301%2Cpid%3A4%7D%5D%7D%5D%7D",
              LayoutSaveBody(fields, head, body, foot));
}

// A value whose encoding passes 1,023 bytes is sent in full, not as an empty value: a long body
// layout cut to nothing would drop every module of the page.
TEST(LayoutSave, LongValuesAreNotDropped) {
    // 600 slashes encode to 1,800 characters as %2F, which is well past 1,023.
    SaveFormFields fields = {{u"long", std::u16string(600, u'/')}};
    std::string words;
    // 60 modules with ids 1000 to 1059 make the encoded layout value long as well.
    for (int i = 0; i < 60; ++i) words += "main:3/" + std::to_string(1000 + i) + " ";
    LayoutSection body = SectionOf("12", "3", words);
    std::u16string text = LayoutSaveBody(fields, SectionOf("11", "1", ""), body, SectionOf("13", "5", ""));

    std::u16string encodedSlashes;
    for (int i = 0; i < 600; ++i) encodedSlashes += u"%2F";
    // Position 0 shows that the field begins the body, is whole, and is followed directly by the
    // layout.
    EXPECT_EQ(0u, text.find(u"long=" + encodedSlashes + u"&layout="));
    // Adding 8 skips the eight characters of "&layout=".
    size_t layoutAt = text.find(u"&layout=") + 8;
    EXPECT_GT(text.size() - layoutAt, 1023u);
    // The last body module (1059), followed by the close of the body section and the start of ft,
    // shows the body layout was sent in full.
    EXPECT_NE(std::u16string::npos, text.find(u"%7Bid%3A1059%2Cpid%3A3%7D%5D%7D%5D%2Cft"));
}

}  // namespace
