// The update's texts read by literal search: versions, elements of the manifest and catalogue,
// the catalogue's numbered entries, the catalogue file written back, and which names and versions
// from the server can be kept. Narrow literals here are GBK bytes, as in the program.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "update/CatalogueText.h"
#include "update/ElementText.h"
#include "update/Version.h"

namespace {

TEST(Version, ReadsAsPercentDWithMissingNumbersZero) {
    const struct {
        const char* text;
        VersionNumbers numbers;
    } cases[] = {
        {"1.2.3.4", {1, 2, 3, 4}},
        {"1.2", {1, 2, 0, 0}},                  // missing components count as 0
        {"", {0, 0, 0, 0}},
        {"abc", {0, 0, 0, 0}},
        {" 2. 5.-1.+7", {2, 5, -1, 7}},         // white space before a number, signs
        {"1.2.3.4.5", {1, 2, 3, 4}},            // the rest is not read
        {"3.x.1.1", {3, 0, 0, 0}},              // reading stops at the first piece that does not fit
        {"1 .2", {1, 0, 0, 0}},                 // white space before a dot does not fit
        {"1.2.0.0 (beta)", {1, 2, 0, 0}},
        {"99999999999.1", {INT_MAX, 1, 0, 0}},  // beyond int: the largest int, not garbage
        {"-99999999999", {INT_MIN, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseVersion(c.text), c.numbers) << c.text;
}

// Major first, then minor, build and revision; not each number on its own.
TEST(Version, OlderComparesInOrderOfSignificance) {
    const struct {
        const char* local;
        const char* remote;
        bool older;
    } cases[] = {
        {"1.0.0.0", "1.0.0.0", false},
        {"1.0.0.0", "1.0.1.0", true},
        {"1.2.0.0", "1.1.5.0", false},  // a newer install is not "updated" to an older version
        {"1.1.5.0", "1.2.0.0", true},
        {"2.0.0.0", "1.1.0.0", false},
        {"1.9.9.9", "2.0.0.0", true},
        {"1.0.0.9", "1.0.1.0", true},
        {"1.0", "1.0.0.0", false},      // missing numbers are 0: the same version
        {"", "0.0.0.1", true},
        {"1.0.0.0", "garbage", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOlderVersion(c.local, c.remote), c.older) << c.local << " < " << c.remote;
}

TEST(GetElementText, FirstStartTagThenTheNextEndTagAfterIt) {
    const struct {
        const char* why;
        const char* text;
        const char* tag;
        const char* value;
    } cases[] = {
        {"plain", "<a><version>1.2</version></a>", "version", "1.2"},
        {"taken as it stands", "<name> &amp;模板 </name>", "name", " &amp;模板 "},
        {"first occurrence", "<v>1</v><v>2</v>", "v", "1"},
        {"end tag before the start tag is not it", "</v><v>3</v>", "v", "3"},
        {"case counts", "<Version>1</Version>", "version", ""},
        {"no end tag", "<v>1", "v", ""},
        {"no start tag", "1</v>", "v", ""},
        {"empty value", "<v></v>", "v", ""},
        {"attributes make another tag", "<v a=\"1\">2</v>", "v", ""},
        {"not XML: comments are text", "<!-- <v>old</v> --><v>new</v>", "v", "old"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetElementText(c.text, c.tag), c.value) << c.why;
}

std::string Entry(int number, const std::string& inside) {
    return "<tp" + std::to_string(number) + ">" + inside + "</tp" + std::to_string(number) + ">";
}

std::string Described(const TemplateMap& map) {
    std::string text;
    for (const auto& [name, value] : map) text += name + "=" + value + ";";
    return text;
}

TEST(ParseTemplateCatalogue, NumberedEntriesWithNameVersionAndUrl) {
    const struct {
        const char* why;
        std::string text;
        const char* versions;
        const char* addresses;
    } cases[] = {
        {"numbering 0, 1, 3 ends at the gap",
         Entry(0, "<name>A</name><version>1</version><url>u0</url>") +
             Entry(1, "<name>B</name><version>2</version><url>u1</url>") +
             Entry(3, "<name>D</name><version>4</version><url>u3</url>"),
         "A=1;B=2;", "A=u0;B=u1;"},
        {"the first entry of a name counts, for each element on its own",
         Entry(0, "<name>A</name><version>1</version>") + Entry(1, "<name>A</name><version>2</version><url>u1</url>") +
             Entry(2, "<name>A</name><version>3</version><url>u2</url>"),
         "A=1;", "A=u1;"},
        {"an entry without url still has its version",
         Entry(0, "<name>A</name><version>1</version>"), "A=1;", ""},
        {"entries without name or version are skipped and the count goes on",
         Entry(0, "<version>1</version>") + Entry(1, "<name>B</name>") + Entry(2, "<name></name><version>3</version>") +
             Entry(3, "<name>D</name><version>4</version>"),
         "D=4;", ""},
        {"order in the text does not matter",
         Entry(1, "<name>B</name><version>2</version>") + Entry(0, "<name>A</name><version>1</version>"),
         "A=1;B=2;", ""},
        {"an element outside its entry is not the entry's",
         "<name>X</name>" + Entry(0, "<version>1</version>") + "<version>9</version>", "", ""},
        {"an end tag before the start tag does not close it",
         "</tp0>" + Entry(0, "<name>A</name><version>1</version>"), "A=1;", ""},
        {"numbers as %d writes them: <tp00> is no entry 0",
         "<tp00><name>A</name><version>1</version></tp00>", "", ""},
        {"the declaration and outer tags are ignored",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><tp>" + Entry(0, "<name>模板甲</name><version>1.0.0.0</version>") +
             "</tp>",
         "模板甲=1.0.0.0;", ""},
        {"tags but no values", Entry(0, "<name></name><version></version><url></url>"), "", ""},
        {"empty", "", "", ""},
        {"not a catalogue", "\xff\xfe<html>404</html>", "", ""},
    };
    for (const auto& c : cases) {
        TemplateMap versions, addresses;
        ParseTemplateCatalogue(c.text, versions, addresses);
        EXPECT_EQ(Described(versions), c.versions) << c.why;
        EXPECT_EQ(Described(addresses), c.addresses) << c.why;
    }
}

// Entries are found through an index of the tags, not by searching the text once per entry: a
// catalogue of 200,000 entries (13 MB) is read in about the time of one pass over it. Searching
// the text once per entry would run far beyond the test's time limit.
TEST(ParseTemplateCatalogue, HugeCatalogueIsReadWhole) {
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += Entry(i, "<name>t" + std::to_string(i) + "</name><version>1.0.0." + std::to_string(i % 10) +
                             "</version><url>http://a/" + std::to_string(i) + "</url>");
    TemplateMap versions, addresses;
    ParseTemplateCatalogue(text, versions, addresses);
    EXPECT_EQ(versions.size(), 200000u);
    EXPECT_EQ(versions["t199999"], "1.0.0.9");
    EXPECT_EQ(addresses["t123456"], "http://a/123456");
}

TEST(BuildTemplateCatalogue, OneLineInNameOrderAndReadBackTheSame) {
    const TemplateMap versions{{"b", "2.0.0.0"}, {"模板", "1.0.0.1"}, {"A", "1.0.0.0"}};
    const std::string text = BuildTemplateCatalogue(versions);
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"gb2312\"?><tp><tp0><name>A</name><version>1.0.0.0</version></tp0>"
              "<tp1><name>b</name><version>2.0.0.0</version></tp1>"
              "<tp2><name>模板</name><version>1.0.0.1</version></tp2></tp>");
    TemplateMap read, addresses;
    ParseTemplateCatalogue(text, read, addresses);
    EXPECT_EQ(read, versions);
    EXPECT_EQ(BuildTemplateCatalogue({}), "<?xml version=\"1.0\" encoding=\"gb2312\"?><tp></tp>");
}

TEST(CatalogueNames, OnlyFolderNamesThatTheCatalogueCanHoldAreTaken) {
    const struct {
        std::string name;
        bool usable;
    } cases[] = {
        {"模板甲", true},
        {"Summer 2024 (red)", true},
        {"..a", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../evil", false},
        {"a/b", false},
        {"a\\b", false},
        {"a<tp1>", false},       // would break the catalogue written back
        {"a\tb", false},
        {"\xff\xff", false},    // not GBK text
    };
    for (const auto& c : cases) EXPECT_EQ(IsUsableTemplateName(c.name), c.usable) << c.name;
    // GBK characters whose second byte is 0x5C (a backslash in ASCII) hold no separator.
    EXPECT_TRUE(IsUsableTemplateName("\xB1\x5C"));  // 盶
    EXPECT_TRUE(IsUsableTemplateVersion("1.0.1.0"));
    EXPECT_FALSE(IsUsableTemplateVersion("1.0</version><tp9>"));
    EXPECT_FALSE(IsUsableTemplateVersion("1.0\r\n"));
}

}  // namespace
