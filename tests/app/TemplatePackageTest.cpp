// Reading template packages: pictures, code files, code text and its rewriting. Narrow literals
// here are GBK bytes, as in the program.
#include <gtest/gtest.h>

#include <string>

#include "ScratchFolder.h"
#include "platform/text.h"
#include "publisher/TemplatePackage.h"

namespace {

// ".jpeg" does not hold ".jpg", and a bare "jpg" does not count. So the searched pieces include
// the dot, and anything after them is ignored.
TEST(IsPictureFile, IsASubstringTestOnTheLowerCasedName) {
    const struct {
        const char* name;
        bool picture;
    } cases[] = {
        {"top.jpg", true},      {"LOGO.PNG", true},  {"photo.jpg.bak", true}, {"icon.ico", true},
        {"bg.bmp", true},       {"a.gif", true},     {"code.txt", false},     {"jpg", false},
        {"a.jpeg", false},      {"图片.Gif", true},  {"a.pngx", true},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPictureFile(c.name), c.picture) << c.name;
}

// A name that is only an extension gives an empty title. A name with no dot is kept whole.
TEST(FileTitle, DropsOnlyTheLastExtension) {
    EXPECT_EQ(FileTitle("衣服-上衣.jpg"), "衣服-上衣");
    EXPECT_EQ(FileTitle("a.b.jpg"), "a.b");
    EXPECT_EQ(FileTitle("noext"), "noext");
    EXPECT_EQ(FileTitle(".jpg"), "");
}

// The search resumes after each replacement. "11.jpg" becomes "1X", and an empty search text
// changes nothing.
TEST(ReplaceAll, ReplacesEveryOccurrenceLeftToRightWithoutOverlaps) {
    std::string text = "1.jpg 11.jpg 1.JPG aaa";
    ReplaceAll(text, "1.jpg", "X");
    EXPECT_EQ(text, "X 1X 1.JPG aaa") << "a short name that ends a longer one changes it too; case counts";
    ReplaceAll(text, "aa", "a");
    EXPECT_EQ(text, "X 1X 1.JPG aa") << "replacements are not searched again";
    ReplaceAll(text, "", "y");
    EXPECT_EQ(text, "X 1X 1.JPG aa");
}

// Write converts the GBK name to UTF-8, but Path passes the name to PathOf unchanged.
class CodeFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& ansiName, const std::string& bytes) {
        return m_folder.Write(plat::text::AnsiToUtf8(ansiName), bytes);
    }
    std::string Path(const std::string& ansiName) const { return m_folder.PathOf(ansiName); }
    ScratchFolder m_folder;
};

// A last line without a line end still gets the given ending. An empty file reads as empty text,
// and a missing file gives false.
TEST_F(CodeFiles, LinesEndInTheGivenTextWhateverTheFileUsed) {
    Write("a.txt", "one\r\ntwo\nthree");
    std::string code;
    ASSERT_TRUE(ReadCodeFile(Path("a.txt"), "\r\n", code));
    EXPECT_EQ(code, "one\r\ntwo\r\nthree\r\n");
    ASSERT_TRUE(ReadCodeFile(Path("a.txt"), "", code));
    EXPECT_EQ(code, "onetwothree");

    Write("b.txt", "中文\r\n\r\n");
    ASSERT_TRUE(ReadCodeFile(Path("b.txt"), "|", code));
    EXPECT_EQ(code, "中文||") << "empty lines stay; no line after the last line end";
    Write("empty.txt", "");
    ASSERT_TRUE(ReadCodeFile(Path("empty.txt"), "\r\n", code));
    EXPECT_EQ(code, "");
    EXPECT_FALSE(ReadCodeFile(Path("missing.txt"), "\r\n", code));
}

// Only the first line is returned, without its ending. An empty first line gives an empty text and
// true.
TEST_F(CodeFiles, FirstLineIsTheThemeId) {
    std::string line = "x";
    Write("colorid.txt", "17\r\n3\r\n");
    ASSERT_TRUE(ReadFirstLine(Path("colorid.txt"), line));
    EXPECT_EQ(line, "17");
    Write("empty.txt", "\n5\n");
    ASSERT_TRUE(ReadFirstLine(Path("empty.txt"), line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(ReadFirstLine(Path("none.txt"), line));
}

// The ".txt" test is case-sensitive, so README.TXT is passed over. A folder with no such file
// gives false.
TEST_F(CodeFiles, FallbackCodeFileMustEndInLowerCaseTxt) {
    std::string path;
    Write("p/main/README.TXT", "x");
    Write("p/main/a.jpg", "x");
    EXPECT_FALSE(FindCodeFile(Path("p"), "main", path));
    Write("p/main/页面.txt", "x");
    ASSERT_TRUE(FindCodeFile(Path("p"), "main", path));
    EXPECT_EQ(path, Path("p/main/页面.txt"));
    EXPECT_FALSE(FindCodeFile(Path("p"), "left", path));
}

// B.png is taken although z.gif was written first, so the choice follows name order, not the order
// of writing. Sub-folders are skipped.
TEST_F(CodeFiles, ShopSignIsTheFirstFileOfTheHeadFolder) {
    std::string path;
    m_folder.MakeFolder("p/head/sub");
    EXPECT_FALSE(FindShopSignFile(Path("p"), path)) << "folders do not count";
    Write("p/head/z.gif", "x");
    Write("p/head/B.png", "x");
    ASSERT_TRUE(FindShopSignFile(Path("p"), path));
    EXPECT_EQ(path, Path("p/head/B.png"));
}

}  // namespace
