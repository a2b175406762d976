// INI reads and writes with private-profile semantics.
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "platform/profile.h"

using namespace plat::profile;

namespace {

// ProfileTest adds nothing to Sandbox, so each test gets its own temporary folder: files made with
// Write or named with Path are removed with it afterwards.
class ProfileTest : public Sandbox {};

TEST_F(ProfileTest, ReadsValuesOrTheDefault) {
    // Each line of this file feeds one case below: CRLF line ends, a comment line, spaces around
    // '=' and a trailing space, a quoted value, an empty value, and a second section whose name
    // differs from the first only in case.
    std::string file = Write("app.ini",
                             "; settings\r\n"
                             "[Common]\r\n"
                             "installDir = /opt/ornavel \r\n"
                             "quoted=\"  spaced  \"\r\n"
                             "empty=\r\n"
                             "[hosts]\r\n"
                             "design=127.0.0.1\r\n"
                             "[common]\r\n"
                             "version=9\r\n");
    // The missing-file case uses Path without Write, so it names a file that does not exist.
    struct Case {
        const char* why;
        std::string file, section, key, expected;
    } cases[] = {
        {"names ignore case, value trimmed", file, "common", "INSTALLDIR", "/opt/ornavel"},
        {"one pair of quotes is removed", file, "COMMON", "quoted", "  spaced  "},
        {"empty value is a value", file, "common", "empty", ""},
        {"other section", file, "hosts", "design", "127.0.0.1"},
        {"missing key", file, "common", "updateUrl", "default"},
        {"only the first section of a name counts", file, "common", "version", "default"},
        {"missing section", file, "archiver", "command", "default"},
        {"missing file", Path("absent.ini"), "common", "installDir", "default"},
    };
    for (const Case& c : cases) {
        // The output starts as "stale", so a case fails if GetString leaves the value untouched,
        // even when it hands back the default.
        std::string value = "stale";
        size_t length = GetString(c.file, c.section, c.key, "default", value);
        EXPECT_EQ(value, c.expected) << c.why;
        // The returned length is the size of what was stored, for found values and defaults alike:
        // 12 for "/opt/ornavel", 7 for "default".
        EXPECT_EQ(length, c.expected.size()) << c.why;
    }
}

// The last argument is a buffer size that counts a terminator. Size 5 keeps four characters,
// "0123", and returns 4. Size 4 cuts the default "abcdefgh" to "abc" and returns 3. Size 0 leaves
// an empty value and returns 0.
TEST_F(ProfileTest, ValueIsCutToTheBuffer) {
    std::string file = Write("cut.ini", "[s]\nk=0123456789\n");
    std::string value;
    EXPECT_EQ(GetString(file, "s", "k", "", value, 5), 4u);
    EXPECT_EQ(value, "0123");
    EXPECT_EQ(GetString(file, "s", "missing", "abcdefgh", value, 4), 3u);
    EXPECT_EQ(value, "abc");
    EXPECT_EQ(GetString(file, "s", "k", "", value, 0), 0u);
    EXPECT_EQ(value, "");
}

// GetInt returns the default both for a value that is not a number and for a missing key; "-7"
// shows that a leading minus is accepted.
TEST_F(ProfileTest, IntegersFallBackToTheDefault) {
    std::string file = Write("n.ini", "[s]\nnumber=42\nnegative=-7\nword=abc\n");
    EXPECT_EQ(GetInt(file, "s", "number", 5), 42);
    EXPECT_EQ(GetInt(file, "s", "negative", 5), -7);
    EXPECT_EQ(GetInt(file, "s", "word", 5), 5);
    EXPECT_EQ(GetInt(file, "s", "missing", 5), 5);
}

// Neither the config folder nor the file exists yet, so the first WriteString has to create both.
TEST_F(ProfileTest, WriteCreatesFolderFileAndSection) {
    std::string file = Path("config/ornavel.ini");
    ASSERT_TRUE(WriteString(file, "common", "installDir", "/opt/a"));
    ASSERT_TRUE(WriteString(file, "hosts", "design", "127.0.0.1"));
    ASSERT_TRUE(WriteString(file, "COMMON", "version", "1.0.0.1"));
    // A new file gets bare "\n" line ends and no spaces around '='. "COMMON" matches the existing
    // [common] regardless of case, so version is appended there and no third section is made.
    EXPECT_EQ(Read(file),
              "[common]\n"
              "installDir=/opt/a\n"
              "version=1.0.0.1\n"
              "[hosts]\n"
              "design=127.0.0.1\n");
}

TEST_F(ProfileTest, WriteChangesOneValueAndKeepsEverythingElse) {
    std::string file = Write("keep.ini",
                             "; comment stays\r\n"
                             "[common]\r\n"
                             "InstallDir=/old\r\n"
                             "other = x\r\n"
                             "\r\n"
                             "[hosts]\r\n"
                             "design=a\r\n");
    // The key matches regardless of case: the line keeps its spelling "InstallDir", and only the
    // value after '=' changes.
    ASSERT_TRUE(WriteString(file, "common", "installdir", "/new"));
    ASSERT_TRUE(WriteString(file, "common", "added", "1"));
    // The new key goes after the last key of [common], before the blank line, and takes the file's
    // CRLF ends; the comment and the spacing of "other = x" are untouched.
    EXPECT_EQ(Read(file),
              "; comment stays\r\n"
              "[common]\r\n"
              "InstallDir=/new\r\n"
              "other = x\r\n"
              "added=1\r\n"
              "\r\n"
              "[hosts]\r\n"
              "design=a\r\n");
    std::string value;
    // The value is read back with yet another casing of the key.
    GetString(file, "common", "installDir", "", value);
    EXPECT_EQ(value, "/new");
}

TEST_F(ProfileTest, WriteFailsWhereNoFileCanBeMade) {
    // A plain file sits where a folder would have to be created, so nothing can be made under it
    // and WriteString returns false.
    Write("blocker", "a file, not a folder");
    EXPECT_FALSE(WriteString(Path("blocker/app.ini"), "s", "k", "v"));
    EXPECT_FALSE(WriteString("", "s", "k", "v"));  // no configuration file located
}

}  // namespace
