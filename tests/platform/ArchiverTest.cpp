// Finding the extractor and running programs with an argument vector.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "Sandbox.h"
#include "platform/archiver.h"
#include "platform/text.h"

using namespace plat;
using plat::archiver::FindExtractor;

namespace {

// PATH is saved in SetUp and restored in TearDown, so a test's setenv does not leak into later
// tests.
class ArchiverTest : public Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        const char* path = getenv("PATH");
        // An unset PATH is saved as the empty string.
        m_path = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", m_path.c_str(), 1);
        Sandbox::TearDown();
    }
    std::string m_path;
};

// Run returns the exit code, and -1 when the program cannot be started: a missing path, a name not
// on PATH, or an empty name.
TEST_F(ArchiverTest, ExitCodes) {
    EXPECT_EQ(archiver::Run("true", {}), 0);
    EXPECT_EQ(archiver::Run("false", {}), 1);
    EXPECT_EQ(archiver::Run(Path("no-such-program"), {}), -1);
    EXPECT_EQ(archiver::Run("no-such-program-anywhere", {"x"}), -1);
    EXPECT_EQ(archiver::Run("", {}), -1);
}

TEST_F(ArchiverTest, ArgumentsArriveUnchangedWithoutAShell) {
    // Spaces, shell syntax and a GBK name ("中文") that must reach the file system as UTF-8.
    const std::string name = "a b $(echo x) \xD6\xD0\xCE\xC4";
    // Run is given the GBK bytes, and the file that appears has the UTF-8 name.
    EXPECT_EQ(archiver::Run("touch", {Path(name)}), 0);
    EXPECT_TRUE(std::filesystem::exists(Path("a b $(echo x) 中文")));
    // No file "x" shows that $(echo x) was never run by a shell.
    EXPECT_FALSE(std::filesystem::exists(Path("x")));
}

TEST_F(ArchiverTest, ExtractorFromConfigurationElseBsdtarOnPath) {
    // A configured command wins over any bsdtar on PATH.
    std::string config = Write("app.ini", "[archiver]\ncommand=/opt/tools/unrar\n");
    EXPECT_EQ(FindExtractor(config), "/opt/tools/unrar");

    std::filesystem::create_directory(Path("bin"));
    std::string bsdtar = Write("bin/bsdtar", "#!/bin/sh\n");
    chmod(bsdtar.c_str(), 0755);
    // The first PATH entry does not exist, so bsdtar is found in the second.
    setenv("PATH", (Path("empty") + ":" + Path("bin")).c_str(), 1);
    // Neither a configuration without an archiver section nor an absent file stops the fallback to
    // PATH.
    EXPECT_EQ(FindExtractor(Write("other.ini", "[common]\nx=1\n")), bsdtar);
    EXPECT_EQ(FindExtractor(Path("absent.ini")), bsdtar);

    chmod(bsdtar.c_str(), 0644);  // not executable: not an extractor
    // Without the execute bit nothing qualifies, and the result is empty.
    EXPECT_EQ(FindExtractor(Path("absent.ini")), "");
}

// A listing of the archive is read from the extractor's output; the extractor must neither wait
// for input nor write names in any encoding but UTF-8.
TEST_F(ArchiverTest, OutputIsCollectedInputIsEmptyLocaleIsUtf8) {
    std::string output = "stale";
    // "stale" is replaced. cat ends at once, showing stdin is empty, and LC_ALL reaches the child
    // as C.UTF-8.
    EXPECT_EQ(archiver::Run("sh", {"-c", "printf '%s|' \"$LC_ALL\"; cat; printf 'x'"}, &output), 0);
    EXPECT_EQ(output, "C.UTF-8|x");
    // A nonzero exit still gives its code and the output collected so far.
    EXPECT_EQ(archiver::Run("sh", {"-c", "echo partial; exit 3"}, &output), 3);
    EXPECT_EQ(output, "partial\n");
    // A program that cannot be started leaves the output empty.
    EXPECT_EQ(archiver::Run(Path("no-such-program"), {}, &output), -1);
    EXPECT_EQ(output, "");
}

TEST_F(ArchiverTest, OutputBeyondTheLimitFailsTheRunWithoutBlockingIt) {
    std::string output;
    const std::string bytes = std::to_string(archiver::kMaxOutputBytes + 1);
    // head writes one byte past the limit; Run returns -1 instead of waiting on the full pipe, and
    // keeps at most the limit.
    EXPECT_EQ(archiver::Run("head", {"-c", bytes, "/dev/zero"}, &output), -1);
    EXPECT_LE(output.size(), archiver::kMaxOutputBytes);
}

TEST_F(ArchiverTest, OnlyBsdtarIsToldTheCodePageOfUnmarkedNames) {
    EXPECT_EQ(archiver::NameEncodingOptions("/usr/bin/bsdtar"),
              (std::vector<std::string>{"--options", "zip:hdrcharset=" + plat::text::AnsiCodePage()}));
    // Neither plain tar nor a name merely starting with "bsdtar" gets the options.
    EXPECT_TRUE(archiver::NameEncodingOptions("/usr/bin/tar").empty());
    EXPECT_TRUE(archiver::NameEncodingOptions("bsdtar-wrapper").empty());
}

}  // namespace
