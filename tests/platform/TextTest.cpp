// Code-page conversions (GBK is the ANSI code page of the tests) and code-unit lower-casing.
#include <gtest/gtest.h>

#include "platform/text.h"

using namespace plat::text;

namespace {

TEST(Text, AnsiCodePageIsGbkByDefault) {
    EXPECT_EQ(AnsiCodePage(), "GBK");
}

// Each case is converted in every direction between the three encodings, and each result must
// equal the listed form, so every case also round-trips.
TEST(Text, RoundTripsBetweenGbkUtf16AndUtf8) {
    struct Case {
        const char* gbk;
        std::u16string wide;
        const char* utf8;
    } cases[] = {
        {"", u"", ""},
        {"plain ascii 123", u"plain ascii 123", "plain ascii 123"},
        {"\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4", u"中文测试", "中文测试"},
        {"{\xB5\xEA\xC6\xCC" "ID}", u"{店铺ID}", "{店铺ID}"},
        {"\x80", u"€", "€"},  // the euro sign of code page 936
        {"a\x81\x40z", u"a丂z", "a丂z"},  // trail byte in the ASCII range
    };
    for (const Case& c : cases) {
        std::u16string wide;
        std::string gbk, utf8, back;
        EXPECT_TRUE(AnsiToUtf16(c.gbk, wide)) << c.utf8;
        EXPECT_EQ(wide, c.wide) << c.utf8;
        EXPECT_TRUE(Utf16ToAnsi(c.wide, gbk)) << c.utf8;
        EXPECT_EQ(gbk, c.gbk) << c.utf8;
        EXPECT_TRUE(AnsiToUtf8(c.gbk, utf8)) << c.utf8;
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_TRUE(Utf8ToAnsi(c.utf8, back)) << c.utf8;
        EXPECT_EQ(back, c.gbk) << c.utf8;
        // These one-argument forms return the result directly; the two-argument forms used later
        // report failure through a bool.
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide) << c.utf8;
    }
}

// A bad sequence does not stop the conversion: it becomes one '?' and the rest is still converted,
// but the call returns false.
TEST(Text, UnconvertibleSequencesBecomeQuestionMarksAndReportFailure) {
    struct AnsiCase {
        const char* why;
        std::string gbk;
        std::u16string wide;
    } ansiCases[] = {
        {"byte that is never a lead", "a\xFF" "b", u"a?b"},
        {"lead byte without a valid trail", "a\x81\x20" "b", u"a? b"},
        {"lead byte cut off at the end", "ab\xD6", u"ab?"},
        {"good text around a bad byte", "\xD6\xD0\xFF\xCE\xC4", u"中?文"},
    };
    // The lead-without-trail case expects "a? b": only the lead byte is lost, and the following
    // space is decoded on its own.
    for (const AnsiCase& c : ansiCases) {
        std::u16string wide;
        EXPECT_FALSE(AnsiToUtf16(c.gbk, wide)) << c.why;
        EXPECT_EQ(wide, c.wide) << c.why;
    }

    struct WideCase {
        const char* why;
        std::u16string wide;
        std::string gbk;
    } wideCases[] = {
        {"Thai letter has no GBK code", u"a\u0E01b", "a?b"},
        {"a pair outside the BMP is one character", u"x\U0001F600y", "x?y"},
        {"lone surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},
    };
    // A surrogate pair counts as one character and yields a single '?'; a lone surrogate also
    // yields one '?'.
    for (const WideCase& c : wideCases) {
        std::string gbk;
        EXPECT_FALSE(Utf16ToAnsi(c.wide, gbk)) << c.why;
        EXPECT_EQ(gbk, c.gbk) << c.why;
    }

    // A lone low surrogate becomes "?" in UTF-8, and a multi-byte UTF-8 sequence cut off at the
    // end becomes one '?'.
    std::string utf8;
    EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00)), utf8));
    EXPECT_EQ(utf8, "?");
    std::u16string wide;
    EXPECT_FALSE(Utf8ToUtf16("ok\xC3", wide));
    EXPECT_EQ(wide, u"ok?");
}

// LowerUnits maps each UTF-16 unit to exactly one unit, so the length is unchanged. Latin, Greek
// and Cyrillic capitals are lowered, while Chinese characters and surrogate halves stay as they
// are.
TEST(Text, LowerCasingKeepsEveryPosition) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"ABC xyz 123", u"abc xyz 123"},
        {u"ÀÉÎ", u"àéî"},
        {u"ΩΣ ДЖ", u"ωσ дж"},
        {u"中文ABC", u"中文abc"},
        {u"x\U0001F600Y", u"x\U0001F600y"},  // surrogate halves are left alone
    };
    for (const Case& c : cases) {
        std::u16string lower = LowerUnits(c.in);
        EXPECT_EQ(lower.size(), c.in.size());
        EXPECT_EQ(lower, c.out);
    }
}

// The final 'Z', which follows a two-byte character, is still lowered, so scanning resumes
// normally after each pair.
TEST(Text, LowerAsciiLeavesDoubleByteCharactersIntact) {
    // 0x81 0x41 is one GBK character whose trail byte looks like 'A'.
    EXPECT_EQ(LowerAscii("ABC\x81\x41" "DE\xD6\xD0Z"), "abc\x81\x41" "de\xD6\xD0z");
}

}  // namespace
