// Start-up before the window: the configuration file's record of the program's place, the copy of
// the templates when the program has moved, the order of the start's steps, the template list and
// the preview choice, and the log line's time stamp.
//
// This program's narrow literals are GBK bytes, as the program's are.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "StderrCapture.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "shell/LogText.h"
#include "shell/Startup.h"
#include "shell/StartupFiles.h"
#include "shell/TemplateChoice.h"

namespace {

std::string InstallDir(const std::string& ini) {
    std::string value;
    // The default "(none)" lets a missing key be told apart from a recorded empty place.
    plat::profile::GetString(ini, "common", "installDir", "(none)", value, 100000);
    return value;
}

// Both the access time and the modification time are set, so the only-newer rule in CopyFolder
// compares fixed times. A failing utime records a failure for the calling test.
void SetModified(const std::string& path, time_t when) {
    utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

class StartupFilesTest : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder, and the test stops if that folder could not be made.
    void SetUp() override { ASSERT_TRUE(m_files.Made()); }
    ScratchFolder m_files;
};

TEST_F(StartupFilesTest, TheProgramsPlaceIsRecordedAndAMoveReported) {
    // The test never makes config/sub itself, yet it expects the record to be readable after the
    // first step.
    const std::string ini = m_files.PathOf("config/sub/ornavel.ini");
    const std::string longPath = "/opt/" + std::string(400, 'p') + "/ornavel";  // beyond 260 bytes
    struct Step {
        const char* why;
        std::string program;
        std::string expectedPrevious;
    } steps[] = {
        {"first start: recorded, no move", longPath, ""},
        {"same place, even past 260 bytes: nothing moved", longPath, ""},
        {"moved: the old place is reported", "/home/s/ornavel", longPath},
        {"started again there: nothing moved", "/home/s/ornavel", ""},
    };
    for (const Step& step : steps) {
        // previous starts as "stale", so each step proves PrepareIniFile always overwrites it. It
        // becomes "" when the recorded place matches and the old place after a move. The record
        // then holds the new place, which is why the fourth step sees no move.
        std::string previous = "stale";
        EXPECT_EQ(PrepareIniFile(ini, step.program, previous), ini) << step.why;
        EXPECT_EQ(previous, step.expectedPrevious) << step.why;
        EXPECT_EQ(InstallDir(ini), step.program) << step.why;
    }
}

TEST_F(StartupFilesTest, AConfigurationThatCannotBeMadeOrReadLeavesDefaults) {
    // A plain file named blocker stands where the folder of the configuration would have to be.
    // The test expects "" back, with previous still cleared.
    m_files.Write("blocker", "a file where the folder should be");
    std::string previous = "stale";
    EXPECT_EQ(PrepareIniFile(m_files.PathOf("blocker/ornavel.ini"), "/p/ornavel", previous), "");
    EXPECT_EQ(previous, "");
    EXPECT_EQ(PrepareIniFile("", "/p/ornavel", previous), "");

    // A damaged file: no section, binary noise. The record is added; nothing crashes.
    const std::string damaged = m_files.Write("damaged.ini", std::string("\x00\xff[comm\r\n=\n\x01", 10));
    EXPECT_EQ(PrepareIniFile(damaged, "/p/ornavel", previous), damaged);
    EXPECT_EQ(InstallDir(damaged), "/p/ornavel");
}

TEST_F(StartupFilesTest, CopyFolderCopiesMissingAndOlderFilesOnly) {
    // Only the order of these two times matters: old is earlier than recent.
    const time_t old = 1000000000, recent = 1600000000;
    SetModified(m_files.Write("from/a.txt", "new a"), recent);
    SetModified(m_files.Write("from/b.txt", "old b"), old);
    m_files.Write("from/deep/er/c.gif", "c");
    const std::string readOnly = m_files.Write("from/locked.txt", "read-only");
    chmod(readOnly.c_str(), 0444);
    m_files.MakeFolder("from/empty");
    SetModified(m_files.Write("to/a.txt", "older a"), old);
    SetModified(m_files.Write("to/b.txt", "newer b"), recent);

    // A trailing slash on the source is accepted, and 1 means success. a.txt is replaced because
    // its source is newer, and b.txt stays because its target is newer. The nested and empty
    // folders are created, and the read-only file is skipped.
    EXPECT_EQ(CopyFolder(m_files.PathOf("from/"), m_files.PathOf("to"), true), 1);
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("to/a.txt")), "new a");
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("to/b.txt")), "newer b") << "a newer target stays";
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("to/deep/er/c.gif")), "c");
    EXPECT_TRUE(std::filesystem::is_directory(m_files.PathOf("to/empty")));
    EXPECT_FALSE(std::filesystem::exists(m_files.PathOf("to/locked.txt")))
        << "neither archive nor normal: not copied";

    // With only-newer off, b.txt is overwritten even though the target is newer.
    EXPECT_EQ(CopyFolder(m_files.PathOf("from"), m_files.PathOf("to"), false), 1);
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("to/b.txt")), "old b") << "without only-newer: always";
}

TEST_F(StartupFilesTest, CopyFolderFailures) {
    m_files.MakeFolder("from");
    m_files.Write("file", "x");
    // The return codes are -1 for an empty source or target path, and 0 when the source is missing
    // or when a file stands where the target folder should be made.
    EXPECT_EQ(CopyFolder("", m_files.PathOf("to"), true), -1);
    EXPECT_EQ(CopyFolder(m_files.PathOf("from"), "", true), -1);
    EXPECT_EQ(CopyFolder(m_files.PathOf("gone"), m_files.PathOf("to"), true), 0);
    EXPECT_EQ(CopyFolder(m_files.PathOf("from"), m_files.PathOf("file/to"), true), 0);
}

// The start's steps and what ends it early.
class StartupOrderTest : public StartupFilesTest {
protected:
    // The recorded callbacks only append to m_calls, so each test compares the exact order of
    // calls. The update check answers with m_acceptUpdate.
    StartupSteps Recorded() {
        StartupSteps steps;
        steps.checkForUpdate = [this](const std::string& ini) {
            m_calls.push_back("update check " + ini);
            return m_acceptUpdate;
        };
        steps.updateTemplates = [this](const std::string& ini, const std::string& dir) {
            m_calls.push_back("templates " + ini + " " + dir);
        };
        steps.runWindow = [this] { m_calls.push_back("window"); };
        return steps;
    }
    StartupEnd Start(const std::string& program, std::string& ini) {
        // Every start shares one configuration path and uses new/template as its template folder.
        // The ini out-parameter receives the path RunStartup settled on.
        return RunStartup(m_files.PathOf("ornavel.ini"), program, m_files.PathOf("new/template"), Recorded(), ini);
    }
    std::vector<std::string> m_calls;
    bool m_acceptUpdate = false;
};

TEST_F(StartupOrderTest, UpdateCheckThenTemplatesThenWindow) {
    std::string ini;
    // This is the first start, so there is no recorded place and no move, and all three steps run.
    EXPECT_EQ(Start(m_files.PathOf("new/ornavel"), ini), StartupEnd::WindowClosed);
    EXPECT_EQ(ini, m_files.PathOf("ornavel.ini"));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"update check " + ini,
                                                 "templates " + ini + " " + m_files.PathOf("new/template"),
                                                 "window"}));
}

TEST_F(StartupOrderTest, AnAcceptedUpdateEndsTheStartBeforeTheWindow) {
    m_acceptUpdate = true;
    std::string ini;
    EXPECT_EQ(Start(m_files.PathOf("new/ornavel"), ini), StartupEnd::UpdateAccepted);
    // Once the update is accepted, neither the templates step nor the window runs.
    EXPECT_EQ(m_calls, std::vector<std::string>{"update check " + ini});
}

TEST_F(StartupOrderTest, AMovedProgramTakesItsTemplatesAlong) {
    m_files.Write("old/template/tpl/head/head.gif", "sign");
    std::string ini;
    // This first start records old/ as the place. The second start from new/ is then a move, so
    // old/template is copied into new/template before the three normal steps.
    Start(m_files.PathOf("old/ornavel"), ini);
    m_calls.clear();
    EXPECT_EQ(Start(m_files.PathOf("new/ornavel"), ini), StartupEnd::WindowClosed);
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("new/template/tpl/head/head.gif")), "sign");
    // m_calls was cleared after the first start, so this counts only the second start's calls.
    EXPECT_EQ(m_calls.size(), 3u);
}

TEST_F(StartupOrderTest, AFailedCopyIsReportedOnceAndEndsTheStart) {
    // With ORNAVEL_UNATTENDED set, the test expects the message box text on stderr, where
    // StderrCapture can read it.
    setenv("ORNAVEL_UNATTENDED", "yes", 1);
    std::string ini;
    Start(m_files.PathOf("old/ornavel"), ini);  // "old" has no template folder (deleted since)
    m_calls.clear();
    StderrCapture captured;
    // The copy fails because old/template was never made. None of the three steps runs, and the
    // expected GBK message is turned into UTF-8 to match the captured text.
    EXPECT_EQ(Start(m_files.PathOf("new/ornavel"), ini), StartupEnd::CopyFailed);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(captured.Stop(), plat::text::AnsiToUtf8("message box: 错误: 复制模板失败，请手工复制,源目录:" +
                                                      m_files.PathOf("old/template") + ",目标目录:" +
                                                      m_files.PathOf("new/template") + "\n"));
    // The record was rewritten: the next start goes on normally.
    EXPECT_EQ(Start(m_files.PathOf("new/ornavel"), ini), StartupEnd::WindowClosed);
    // The variable is cleared so that later tests in the same process take the normal path.
    unsetenv("ORNAVEL_UNATTENDED");
}

class TemplateChoiceTest : public StartupFilesTest {};

TEST_F(TemplateChoiceTest, OnlyFoldersWithAShopSignAreListed) {
    m_files.Write("template/b-tpl/head/sign.png", "s");
    m_files.Write("template/A-tpl/head/head.gif", "s");
    m_files.MakeFolder("template/empty-head/head");
    m_files.Write("template/no-head/main/code.txt", "c");
    m_files.MakeFolder("template/folder-only/head/sub");
    m_files.Write("template/tpVersion.xml", "<tp></tp>");
    // Only folders with a file directly inside their head folder are listed. empty-head and
    // folder-only have none, no-head lacks head, and the xml file is not a folder. firstPath is
    // the folder of the first listed name.
    const TemplateListing listing = ListTemplates(m_files.PathOf("template"));
    EXPECT_EQ(listing.names, (std::vector<std::string>{"A-tpl", "b-tpl"}));
    EXPECT_EQ(listing.firstPath, m_files.PathOf("template/A-tpl"));

    // A missing folder or an empty path gives an empty listing rather than an error.
    EXPECT_TRUE(ListTemplates(m_files.PathOf("missing")).names.empty());
    EXPECT_TRUE(ListTemplates("").firstPath.empty());
}

TEST_F(TemplateChoiceTest, PreviewPrefersPreviewJpgThenAnyPictureByExtension) {
    struct Case {
        const char* why;
        std::vector<std::string> files;
        std::string expected;  // "" when none
        bool preferred;
    } cases[] = {
        {"preview.jpg wins over earlier pictures", {"a.png", "preview.jpg"}, "preview.jpg", true},
        {"fallback: upper-case extension counts", {"notes.txt", "shot.PNG"}, "shot.PNG", false},
        {"fallback: first in listing order", {"b.bmp", "a.jpeg"}, "a.jpeg", false},
        {"sub-folders and other names are ignored", {"pics.jpg/inner.gif", "x.jpg.txt"}, "", false},
        {"nothing", {}, "", false},
    };
    // The counter gives each case its own folder, t0, t1 and so on, so files from earlier cases
    // cannot take part in later ones.
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "t" + std::to_string(n++);
        m_files.MakeFolder(folder);
        for (const std::string& file : c.files) m_files.Write(folder + "/" + file, "p");
        std::string picture;
        // preferred starts as the opposite of the expected value, so the check proves
        // FindPreviewPicture sets it on every success.
        bool preferred = !c.preferred;
        const bool found = FindPreviewPicture(m_files.PathOf(folder), picture, preferred);
        EXPECT_EQ(found, !c.expected.empty()) << c.why;
        // When nothing is found, neither picture nor preferred is checked.
        if (!found) continue;
        EXPECT_EQ(picture, m_files.PathOf(folder + "/" + c.expected)) << c.why;
        EXPECT_EQ(preferred, c.preferred) << c.why;
    }
}

TEST(LogTextTest, TimeStampFormat) {
    const char* zone = getenv("TZ");
    const std::string savedZone = zone ? zone : "";
    // TZ is forced to UTC so the stamp does not depend on the machine's zone. tzset makes the
    // change take effect before the stamp is made.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-03-04 05:06:07 UTC: two-digit year, two spaces, then " : ".
    EXPECT_EQ(StampedLogLine(1772600767, "模板发布成功"), "26-03-04  05:06:07 : 模板发布成功");
    // The old zone is restored afterwards, and TZ is unset if it was absent before, so later tests
    // see the environment unchanged.
    if (zone) setenv("TZ", savedZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
