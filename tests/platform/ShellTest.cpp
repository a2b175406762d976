// Opening addresses through $BROWSER, the well-known folders and moving folder contents.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "Sandbox.h"
#include "platform/shell.h"

using namespace plat::shell;

namespace {

// ShellTest saves the environment variables the shell functions read and restores them after each
// test, so the setenv and unsetenv calls in one test do not reach the next.
class ShellTest : public Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        for (const char* name : {"BROWSER", "XDG_CONFIG_HOME", "HOME", "TMPDIR"}) {
            const char* value = getenv(name);
            // A variable that was unset is saved as null, so TearDown unsets it again instead of
            // setting it to an empty string.
            m_saved.emplace_back(name, value ? std::make_unique<std::string>(value) : nullptr);
        }
    }
    void TearDown() override {
        for (auto& saved : m_saved) {
            if (saved.second) setenv(saved.first, saved.second->c_str(), 1);
            else unsetenv(saved.first);
        }
        Sandbox::TearDown();
    }

    // A browser that writes its arguments, one a line, to a file.
    std::string FakeBrowser() {
        // The script writes to opened.tmp and then renames it to opened, so once "opened" exists
        // it already holds the complete argument list.
        std::string script = Write("browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + Path("opened.tmp") +
                                                  " && mv " + Path("opened.tmp") + " " + Path("opened") + "\n");
        // Mode 0755 makes the script executable, which it must be for $BROWSER to run it.
        chmod(script.c_str(), 0755);
        return script;
    }

    // What the fake browser was given; the opener does not wait for it, so this does.
    std::string Opened() {
        // This polls up to 1000 times at 10 ms, about ten seconds, because Open returns before the
        // browser has run; Read is called whether or not the file appeared.
        for (int i = 0; i < 1000 && !std::filesystem::exists(Path("opened")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Read(Path("opened"));
    }

    // Each pair holds a variable name, a string literal with static lifetime, and its saved value,
    // or null if it was unset.
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> m_saved;
};

TEST_F(ShellTest, OpensWebAddressesWithTheUsersBrowser) {
    setenv("BROWSER", FakeBrowser().c_str(), 1);
    ASSERT_TRUE(Open("http://shop123.taobao.com/?a=1&b=2"));
    // The query string with '&' arrives as a single argument, unsplit and unescaped.
    EXPECT_EQ(Opened(), "http://shop123.taobao.com/?a=1&b=2\n");
}

TEST_F(ShellTest, OpensLocalFilesByTheirFullPath) {
    setenv("BROWSER", FakeBrowser().c_str(), 1);
    Write("preview.jpg", "x");
    // The path is given relative to the current directory; the expected output shows that Open
    // passes the canonical absolute path on to the browser.
    std::string relative = std::filesystem::relative(Path("preview.jpg")).string();
    ASSERT_TRUE(Open(relative));
    EXPECT_EQ(Opened(), std::filesystem::canonical(Path("preview.jpg")).string() + "\n");
}

TEST_F(ShellTest, RefusesWhatIsNeitherAWebAddressNorAFile) {
    setenv("BROWSER", FakeBrowser().c_str(), 1);
    for (const char* target : {"ftp://files.example/a.rar", "file:///etc/passwd", "javascript://x",
                               "", "/no/such/file"})
        EXPECT_FALSE(Open(target)) << target;
    // When $BROWSER names a program that does not exist, Open returns false and no "opened" file
    // is written.
    setenv("BROWSER", Path("missing-browser").c_str(), 1);
    EXPECT_FALSE(Open("http://shop123.taobao.com/"));
    EXPECT_FALSE(std::filesystem::exists(Path("opened")));
}

TEST_F(ShellTest, ConfigurationAndTemporaryFolders) {
    // XDG_CONFIG_HOME is used as the configuration folder when it is set, and ConfigFile is that
    // folder plus "platform_tests.ini".
    setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
    EXPECT_EQ(ConfigFolder(), Path("xdg"));
    EXPECT_EQ(ConfigFile(), Path("xdg/platform_tests.ini"));
    // Without XDG_CONFIG_HOME, the folder falls back to ".config" under HOME.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", Path("home").c_str(), 1);
    EXPECT_EQ(ConfigFolder(), Path("home/.config"));

    // A trailing slash on TMPDIR is dropped; once TMPDIR is unset, the folder is "/tmp".
    setenv("TMPDIR", (m_folder + "/").c_str(), 1);
    EXPECT_EQ(TempFolder(), m_folder);
    unsetenv("TMPDIR");
    EXPECT_EQ(TempFolder(), "/tmp");
}

TEST_F(ShellTest, ProgramFileIsTheRunningExecutable) {
    // The canonical form of /proc/self/exe is the reference, so the expected value is a resolved
    // absolute path.
    EXPECT_EQ(ProgramFile(), std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(ProgramFolder(), std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

// Files that exist on both sides (a.txt and images/1.jpg) must be replaced, while 2.jpg, which
// exists only in the target, must survive.
TEST_F(ShellTest, MoveFolderContentsMergesFoldersAndReplacesFiles) {
    std::filesystem::create_directories(Path("from/tpl/images"));
    std::filesystem::create_directories(Path("to/tpl/images"));
    Write("from/a.txt", "new a");
    Write("from/tpl/index.htm", "new index");
    Write("from/tpl/images/1.jpg", "new 1");
    Write("to/a.txt", "old a");
    Write("to/tpl/images/1.jpg", "old 1");
    Write("to/tpl/images/2.jpg", "kept 2");

    ASSERT_TRUE(MoveFolderContents(Path("from"), Path("to")));
    // Files are replaced and folders are merged; "from" itself remains, but empty.
    EXPECT_EQ(Read(Path("to/a.txt")), "new a");
    EXPECT_EQ(Read(Path("to/tpl/index.htm")), "new index");
    EXPECT_EQ(Read(Path("to/tpl/images/1.jpg")), "new 1");
    EXPECT_EQ(Read(Path("to/tpl/images/2.jpg")), "kept 2");
    EXPECT_TRUE(std::filesystem::is_empty(Path("from")));

    // An empty source moves nothing but still creates the missing target with its parents, while
    // an absent source fails.
    EXPECT_TRUE(MoveFolderContents(Path("from"), Path("new/place")));  // nothing to move, target made
    EXPECT_TRUE(std::filesystem::is_directory(Path("new/place")));
    EXPECT_FALSE(MoveFolderContents(Path("absent"), Path("to")));
}

// The template folder and the temporary folder may lie on different file systems: a move across
// them copies, and the result is the whole source or nothing.
TEST_F(ShellTest, MoveWholeRenamesOrCopiesAcrossFileSystems) {
    // An empty `from` marks a case that cannot run on this machine.
    struct Case {
        const char* why;
        std::string from;
    };
    std::filesystem::create_directories(Path("here/tpl/images"));
    Write("here/tpl/images/1.jpg", "one");
    Write("here/tpl/code.txt", "code");
    // The second case is filled in only when /dev/shm exists; it serves as the other file system.
    Case cases[] = {{"same file system", Path("here/tpl")}, {"another file system", ""}};
    if (std::filesystem::is_directory("/dev/shm")) {
        std::string pattern = "/dev/shm/platform-test-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place in the string's buffer, so `pattern` becomes the
        // path of the folder it made; null means it failed.
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        std::filesystem::create_directories(pattern + "/tpl/images");
        std::ofstream(pattern + "/tpl/images/1.jpg") << "one";
        std::ofstream(pattern + "/tpl/code.txt") << "code";
        cases[1].from = pattern + "/tpl";
    }
    int moved = 0;
    for (const Case& c : cases) {
        if (c.from.empty()) continue;  // no second file system on this machine
        // The ++moved counter gives each case its own target, moved1 and then moved2, so the
        // second move does not land on the first.
        const std::string to = Path("moved" + std::to_string(++moved));
        ASSERT_TRUE(MoveWhole(c.from, to)) << c.why;
        EXPECT_EQ(Read(to + "/images/1.jpg"), "one") << c.why;
        EXPECT_EQ(Read(to + "/code.txt"), "code") << c.why;
        // The source is gone after success, in the copying case too.
        EXPECT_FALSE(std::filesystem::exists(c.from)) << c.why;
    }
    // The mkdtemp folder, the parent of tpl, lies outside the sandbox, so it is removed here.
    if (!cases[1].from.empty()) std::filesystem::remove_all(std::filesystem::path(cases[1].from).parent_path());
}

TEST_F(ShellTest, MoveWholeNeverMergesIntoWhatIsThere) {
    std::filesystem::create_directories(Path("from/tpl"));
    Write("from/tpl/new.txt", "new");
    std::filesystem::create_directories(Path("to/tpl"));
    Write("to/tpl/old.txt", "old");
    // The target already exists, so MoveWhole fails and leaves both sides exactly as they were.
    EXPECT_FALSE(MoveWhole(Path("from/tpl"), Path("to/tpl")));
    EXPECT_EQ(Read(Path("to/tpl/old.txt")), "old");
    EXPECT_FALSE(std::filesystem::exists(Path("to/tpl/new.txt")));
    EXPECT_EQ(Read(Path("from/tpl/new.txt")), "new");
    // An absent source fails without creating the target.
    EXPECT_FALSE(MoveWhole(Path("absent"), Path("to/other")));
    EXPECT_FALSE(std::filesystem::exists(Path("to/other")));
}

}  // namespace
