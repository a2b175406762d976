// The template check on packages made in the test: a sound package has nothing to report, and each
// fault is found with its level and the file it concerns.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "check/TemplateCheck.h"
#include "platform/text.h"

namespace {

// A fixture that builds a template package under the scratch folder's "tpl" folder. Write and
// Picture take names that include "tpl/", while Remove adds that prefix itself. Each test gets a
// new fixture, so each starts with an empty folder.
class TemplateCheckTest : public ::testing::Test {
public:
    // Files are made under their UTF-8 names, as the file system holds them; this file's literals
    // are GBK, as the program's are.
    void Write(const std::string& ansiName, const std::string& bytes) { m_files.Write(Utf8(ansiName), bytes); }
    // An ASSERT inside a void helper ends only this helper, not the test. The caller goes on to
    // check a package that lacks the picture, so the finding counts that follow will also fail.
    void Picture(const std::string& ansiName) { ASSERT_FALSE(m_files.MakePicture(Utf8(ansiName)).empty()); }
    // remove_all takes a file or a whole folder, such as "class". A path that does not exist
    // removes nothing and is not an error.
    void Remove(const std::string& ansiName) { std::filesystem::remove_all(m_files.PathOf("tpl/" + Utf8(ansiName))); }
    static std::string Utf8(const std::string& ansi) { return plat::text::AnsiToUtf8(ansi); }

    // The package every test spoils. The check must find nothing in it. Two parts of it pass
    // without a finding: the second picture in 01衣服, whose name adds "-上衣" to the folder's picture
    // title, and the unquoted background attribute in the left code.
    void WriteSoundPackage() {
        Picture("tpl/head/head.gif");
        Picture("tpl/main/top.jpg");
        Picture("tpl/main/logo.png");
        // main/code.txt names top.jpg and logo.png, which are both in the folder. It also has a
        // shop-address placeholder and an absolute http picture address, and neither of these is
        // reported as a missing picture.
        Write("tpl/main/code.txt", "<img src=\"top.jpg\"><div style=\"background:url(logo.png)\"></div>\r\n"
                                   "<a href=\"{店铺URL}\"><img src='http://img.example/x.jpg'></a>\r\n");
        Picture("tpl/left/side.gif");
        Write("tpl/left/code.txt", "<table background=side.gif><tr><td>左侧</td></tr></table>\r\n");
        Picture("tpl/class/01衣服/衣服.jpg");
        Picture("tpl/class/01衣服/衣服-上衣.jpg");
        Picture("tpl/class/02鞋子/鞋子.png");
        Write("tpl/colorid.txt", "7\r\n");
        Picture("tpl/preview.jpg");
    }

protected:
    // All four areas are published by default. The unpublished-areas test shows that the second
    // flag is the main area.
    std::vector<CheckFinding> Check(const PublishAreas& areas = {true, true, true, true}) const {
        return CheckTemplatePackage(m_files.PathOf("tpl"), areas);
    }

    ScratchFolder m_files;
};

// FindingLogLine gives GBK text, so each line is converted to UTF-8 before it goes into a failure
// message.
std::string Describe(const std::vector<CheckFinding>& findings) {
    std::string text;
    for (const CheckFinding& finding : findings) text += plat::text::AnsiToUtf8(FindingLogLine(finding)) + "\n";
    return text;
}

TEST_F(TemplateCheckTest, SoundPackageHasNothingToReport) {
    WriteSoundPackage();
    const std::vector<CheckFinding> findings = Check();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    EXPECT_FALSE(HasErrors(findings));
}

// Each case spoils one thing in a fresh copy of the sound package. It must then yield exactly one
// finding, with the expected level and file, and text that starts with the expected words.
TEST_F(TemplateCheckTest, EachFaultIsFoundWithItsLevelAndFile) {
    using Level = CheckFinding::Level;
    struct Case {
        const char* why;
        std::function<void(TemplateCheckTest&)> spoil;
        Level level;
        std::string file;
        std::string text;  // the start of the finding's text
    } cases[] = {
        {"no shop sign", [](TemplateCheckTest& t) { t.Remove("head/head.gif"); }, Level::Error, "head",
         "没有发现店招文件"},
        {"shop sign is not a picture", [](TemplateCheckTest& t) { t.Write("tpl/head/head.gif", "GIF? no"); },
         Level::Error, "head/head.gif", "店招图片无法解码"},
        {"no main code", [](TemplateCheckTest& t) { t.Remove("main/code.txt"); }, Level::Error, "main",
         "main目录下找不到html代码文件"},
        {"code names a picture the package lacks",
         [](TemplateCheckTest& t) { t.Write("tpl/main/code.txt", "<img src=\"top.jpg\"><img src=\"gone.jpg\">"); },
         Level::Error, "main/code.txt", "代码引用的图片不在模板中: gone.jpg"},
        {"a picture in a sub-folder is never rewritten",
         [](TemplateCheckTest& t) { t.Write("tpl/left/code.txt", "<img src=\"img/side.gif\">"); }, Level::Error,
         "left/code.txt", "代码引用的图片不在模板中: img/side.gif"},
        {"the reference's case differs from the file's",
         [](TemplateCheckTest& t) { t.Write("tpl/main/code.txt", "<IMG SRC=TOP.JPG>"); }, Level::Error,
         "main/code.txt", "代码引用的图片不在模板中: TOP.JPG"},
        {"code saved as UTF-8 with a byte-order mark",
         [](TemplateCheckTest& t) { t.Write("tpl/main/code.txt", "\xEF\xBB\xBF<p>x</p>"); }, Level::Error,
         "main/code.txt", "代码文件是 UTF-8 编码"},
        {"code with bytes that are not GBK",
         [](TemplateCheckTest& t) { t.Write("tpl/left/code.txt", "<p>\xFF\xFE</p>"); }, Level::Error,
         "left/code.txt", "代码文件含有 GBK 以外的字节"},
        {"two category pictures in one folder", [](TemplateCheckTest& t) { t.Picture("tpl/class/02鞋子/鞋子2.jpg"); },
         Level::Error, "class/02鞋子/鞋子2.jpg", "分类目录有多张分类图片"},
        {"a category folder without its picture", [](TemplateCheckTest& t) { t.Remove("class/02鞋子/鞋子.png"); },
         Level::Error, "class/02鞋子", "分类目录没有分类图片"},
        {"a picture larger than the marketplace takes",
         [](TemplateCheckTest& t) { t.Write("tpl/main/huge.jpg", std::string(kLargestPicture + 1, 'x')); },
         Level::Error, "main/huge.jpg", "图片大于 3 MB"},
        {"a picture that cannot be decoded", [](TemplateCheckTest& t) { t.Write("tpl/main/bad.png", "not png"); },
         Level::Warning, "main/bad.png", "图片无法解码"},
        {"no class folder", [](TemplateCheckTest& t) { t.Remove("class"); }, Level::Warning, "class",
         "没有 class 目录"},
        {"a file the package does not use", [](TemplateCheckTest& t) { t.Write("tpl/notes.doc", "x"); },
         Level::Warning, "notes.doc", "模板不使用这一项"},
    };
    // The sound package is built once and moved aside to "sound". Each case then starts again from
    // a copy of it.
    WriteSoundPackage();
    std::filesystem::rename(m_files.PathOf("tpl"), m_files.PathOf("sound"));
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The old "tpl" must go before the copy. A recursive copy into an existing folder would
        // keep the previous case's added files, such as huge.jpg or notes.doc, and these would add
        // a second finding.
        std::filesystem::remove_all(m_files.PathOf("tpl"));
        std::filesystem::copy(m_files.PathOf("sound"), m_files.PathOf("tpl"), std::filesystem::copy_options::recursive);
        c.spoil(*this);
        const std::vector<CheckFinding> findings = Check();
        // ASSERT ends the test here, so findings[0] is never read from an empty vector.
        ASSERT_EQ(findings.size(), 1u) << Describe(findings);
        EXPECT_EQ(findings[0].level, c.level);
        EXPECT_EQ(findings[0].file, c.file);
        // rfind with position 0 only matches at the start, so this is a prefix test.
        EXPECT_EQ(findings[0].text.rfind(c.text, 0), 0u) << Describe(findings);
        // HasErrors is true only when some finding is an error. A single warning leaves it false.
        EXPECT_EQ(HasErrors(findings), c.level == Level::Error);
    }
}

TEST_F(TemplateCheckTest, NameOutsideGbkIsAnErrorTheProgramCouldNotOpen) {
    WriteSoundPackage();
    // This name is written through ScratchFolder directly, without the Utf8 helper, because the
    // literal is already UTF-8. Only the folder part of the reported file is checked.
    m_files.Write("tpl/main/\xF0\x9F\x98\x80.jpg", "x");  // an emoji: no GBK character
    const std::vector<CheckFinding> findings = Check();
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_EQ(findings[0].level, CheckFinding::Level::Error);
    EXPECT_EQ(findings[0].file.rfind("main/", 0), 0u);
    EXPECT_EQ(findings[0].text.rfind("文件名含有 GBK 以外的字符", 0), 0u);
}

// Three faults are planted, in head, left and class. With only main published none of them is
// reported, and with every area published all three are.
TEST_F(TemplateCheckTest, AreasNotPublishedAreNotChecked) {
    WriteSoundPackage();
    Remove("head");
    Write("tpl/left/code.txt", "<img src=\"gone.gif\">");
    Remove("class/01衣服/衣服.jpg");
    EXPECT_TRUE(Check({false, true, false, false}).empty()) << Describe(Check({false, true, false, false}));
    EXPECT_EQ(Check({true, true, true, true}).size(), 3u) << Describe(Check());
}

// Nothing is written, so "tpl" does not exist and the check reports one error. The log line is
// "level: file: text", and the missing-package line has no file part.
TEST_F(TemplateCheckTest, MissingPackageAndLogLines) {
    const std::vector<CheckFinding> findings = Check();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(FindingLogLine(findings[0]), "错误: 模板目录不存在");
    EXPECT_EQ(FindingLogLine({CheckFinding::Level::Warning, "class", "x"}), "警告: class: x");
}

}  // namespace
