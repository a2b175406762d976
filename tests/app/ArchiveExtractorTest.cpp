// Unpacking template archives with the real extractor: archives of every format the vendor makes
// unpack whole, unsafe ones are refused with nothing written outside the folder, broken ones and
// missing or failing extractors end with their result. Narrow literals here are GBK bytes, as in
// the program; names on disk and in shell commands are UTF-8.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "ArchiveTool.h"
#include "ScratchFolder.h"
#include "platform/text.h"
#include "update/ArchiveExtractor.h"

using namespace ornavel_test;

namespace {

std::string Utf8(const std::string& ansi) { return plat::text::AnsiToUtf8(ansi); }

// Every path under a folder, relative and UTF-8, links not followed.
std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        paths.insert(std::filesystem::relative(it->path(), folder).string());
    return paths;
}

TEST(IsSafeListing, NamesThatStayInsideTheFolder) {
    const struct {
        const char* why;
        const char* listing;
        bool safe;
    } cases[] = {
        {"folders and files", "tpl/\ntpl/main/\ntpl/main/code.txt\n", true},
        {"dots within names", "a..b/..c\n./tpl/x\n", true},
        {"nothing listed", "", true},
        {"absolute name", "tpl/\n/etc/cron.d/x\n", false},
        {"parent folder", "tpl/../../x\n", false},
        {"only the parent", "..\n", false},
        {"parent with Windows separators", "tpl\\..\\..\\x\n", false},
        {"absolute with a Windows separator", "\\x\n", false},
        {"line ends with CR LF", "tpl/\r\n..\r\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeListing(c.listing), c.safe) << c.why;
}

class ArchiveExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        m_files.MakeFolder("src");
        m_files.Write("outside/victim.txt", "original");
    }

    std::string Src() const { return m_files.PathOf("src"); }
    std::string Outside() const { return m_files.PathOf("outside"); }
    std::string Archive(const std::string& name) const { return m_files.PathOf(name); }
    // A fresh empty folder to unpack into.
    std::string Target() { return m_files.MakeFolder("out" + std::to_string(++m_targets)); }
    std::string Config(const std::string& lines) const { return m_files.Write("ornavel.ini", lines); }
    std::string NoConfig() const { return m_files.PathOf("absent.ini"); }

    // A template package src/<name> (name in GBK).
    void WriteTemplate(const std::string& ansiName) const {
        m_files.Write("src/" + Utf8(ansiName) + "/main/code.txt", "<p>" + ansiName + "</p>");
        m_files.Write("src/" + Utf8(ansiName) + "/head/head.gif", "GIF89a");
    }

    // The bystander outside the folder is as it was, and nothing was added beside it.
    void ExpectOutsideUntouched(const std::string& why) const {
        EXPECT_EQ(ScratchFolder::Read(Outside() + "/victim.txt"), "original") << why;
        EXPECT_EQ(Tree(Outside()), std::set<std::string>{"victim.txt"}) << why;
    }

    ScratchFolder m_files;
    int m_targets = 0;
};

// The vendor packs templates with Chinese names: tar and zip archives that mark their names as
// UTF-8, and zip archives from a Chinese desktop that store GBK bytes without saying so (or, packed
// where names are UTF-8, UTF-8 bytes without saying so).
TEST_F(ArchiveExtractorTest, ArchivesOfEveryFormatUnpackWhole) {
    // The extractor runs in a UTF-8 locale of its own: marked names would fail under the C locale.
    const char* locale = getenv("LC_ALL");
    const std::string savedLocale = locale ? locale : "";
    setenv("LC_ALL", "C", 1);
    WriteTemplate("模板甲");
    m_files.Write("gbk/模板甲/main/code.txt", "<p>模板甲</p>");  // a GBK name on disk
    m_files.Write("gbk/模板甲/head/head.gif", "GIF89a");
    const struct {
        ArchiveFormat format;
        const char* folder;
        std::string name;   // of the template, as it stands on disk
        const char* why;
    } cases[] = {
        {ArchiveFormat::TarGz, "src", Utf8("模板甲"), "tar.gz by bsdtar"},
        {ArchiveFormat::BsdtarZip, "src", Utf8("模板甲"), "zip by bsdtar, names marked UTF-8"},
        {ArchiveFormat::ZipTool, "gbk", "模板甲", "zip by zip, GBK names"},
        {ArchiveFormat::ZipTool, "src", Utf8("模板甲"), "zip by zip, unmarked UTF-8 names"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string archive = Archive("a" + std::to_string(++number) + ArchiveExtension(c.format));
        ASSERT_TRUE(PackArchive(c.format, m_files.PathOf(c.folder), Quoted(c.name), archive)) << c.why;
        const std::string target = Target();
        EXPECT_EQ(ExtractArchive(NoConfig(), archive, target), kExtracted) << c.why;
        EXPECT_EQ(ScratchFolder::Read(target + "/" + Utf8("模板甲") + "/main/code.txt"), "<p>模板甲</p>") << c.why;
        EXPECT_EQ(Tree(target).size(), 5u) << c.why;
    }
    if (locale) setenv("LC_ALL", savedLocale.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST_F(ArchiveExtractorTest, UnsafeArchivesAreRefusedAndWriteNothingOutside) {
    m_files.Write("src/victim.txt", "hostile");
    m_files.Write("src/d/victim.txt", "hostile");
    std::filesystem::create_symlink(Outside(), Src() + "/abs-link");
    std::filesystem::create_symlink("../outside", Src() + "/up-link");
    ASSERT_EQ(mkfifo((Src() + "/pipe").c_str(), 0600), 0);
    const std::string intoOutside = " -s ," + std::string("^,") + Outside() + "/,";
    const struct {
        const char* why;
        std::string pack;   // bsdtar's options and names, run in src
        ExtractResult result;
    } cases[] = {
        {"absolute name", "-cPf @" + intoOutside + " victim.txt", kArchiveRefused},
        {"parent folder in the name", "-cPf @ -s ',^,../outside/,' victim.txt", kArchiveRefused},
        {"parent folder in a zip", "--format zip -cPf @ -s ',^,../outside/,' victim.txt", kArchiveRefused},
        {"link to an absolute path", "-cf @ abs-link", kArchiveRefused},
        {"link up and out", "-cf @ up-link", kArchiveRefused},
        // The link is written, then the file through it: the extractor refuses the second.
        {"file written through a link", "-cf @ -s ',^d/,up-link/,' up-link d/victim.txt", kExtractFailed},
        {"a named pipe", "-cf @ pipe", kArchiveRefused},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string archive = Archive("unsafe" + std::to_string(++number));
        std::string command = c.pack;
        command.replace(command.find('@'), 1, Quoted(archive));
        ASSERT_TRUE(RunTool("cd " + Quoted(Src()) + " && bsdtar " + command)) << c.why;
        EXPECT_EQ(ExtractArchive(NoConfig(), archive, Target()), c.result) << c.why;
        ExpectOutsideUntouched(c.why);
    }
}

TEST_F(ArchiveExtractorTest, BrokenArchivesUnpackNothing) {
    WriteTemplate("tpl");
    ASSERT_TRUE(PackArchive(ArchiveFormat::TarGz, Src(), "tpl", Archive("whole.tar.gz")));
    const std::string whole = ScratchFolder::Read(Archive("whole.tar.gz"));
    m_files.Write("cut.tar.gz", whole.substr(0, whole.size() / 2));
    m_files.Write("text.zip", "<html>404 Not Found</html>");
    ASSERT_TRUE(RunTool("bsdtar -cf " + Quoted(Archive("empty.tar")) + " -T /dev/null"));
    for (const char* name : {"cut.tar.gz", "text.zip", "empty.tar"})
        EXPECT_EQ(ExtractArchive(NoConfig(), Archive(name), Target()), kExtractFailed) << name;
}

TEST_F(ArchiveExtractorTest, ExtractorFromTheConfigurationMissingFailingOrAnother) {
    WriteTemplate("tpl");
    ASSERT_TRUE(PackArchive(ArchiveFormat::TarGz, Src(), "tpl", Archive("tpl.tar.gz")));
    EXPECT_EQ(ExtractArchive(Config("[archiver]\ncommand=/no/such/extractor\n"), Archive("tpl.tar.gz"), Target()),
              kExtractorNotStarted);
    EXPECT_EQ(ExtractArchive(Config("[archiver]\ncommand=false\n"), Archive("tpl.tar.gz"), Target()), kExtractFailed);
    // GNU tar takes the same command line.
    const std::string target = Target();
    EXPECT_EQ(ExtractArchive(Config("[archiver]\ncommand=tar\n"), Archive("tpl.tar.gz"), target), kExtracted);
    EXPECT_EQ(ScratchFolder::Read(target + "/tpl/main/code.txt"), "<p>tpl</p>");

    const char* path = getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", m_files.PathOf("no-tools").c_str(), 1);
    EXPECT_EQ(ExtractArchive(NoConfig(), Archive("tpl.tar.gz"), Target()), kNoExtractor);
    setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
