// The program's command line driven as a seller's script drives it: the binary in a child process
// against the simulated marketplace, a cookie file for the session, exit status and output read
// back (the JSON with a JSON library).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "PublishFixture.h"
#include "platform/fs.h"

namespace publish_test {
namespace {

// Each test starts with the shop's modules plus an old category 12. Whether that category is gone
// shows whether the categories area was published.
class CommandLine : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        GiveShopModules(0);
        auto lock = m_shop.Lock();
        // Category id 12, with no parent and no picture.
        m_shop.categories.push_back({"12", Utf8("旧分类"), "", ""});
    }

    // Runs ornavel with `arguments` (UTF-8), no display, in the scratch folder.
    ProgramRun Run(const std::vector<std::string>& arguments) const {
        // Both display variables are removed, so the program cannot turn to a login window and has
        // to use a cookie file.
        return RunProgram(m_files, arguments, "-u DISPLAY -u WAYLAND_DISPLAY");
    }

    // A cookie file holding the shop's session, private to its owner unless `mode` says otherwise.
    std::string SessionFile(const std::string& name = "cookies.txt", mode_t mode = 0600) const {
        const std::string cookie = m_shop.SessionCookie();
        const size_t equals = cookie.find('=');
        // Netscape cookie-file lines are tab-separated: domain, subdomain flag, path, secure flag,
        // expiry, name, value. The #HttpOnly_ prefix marks an HttpOnly cookie, and expiry 0 marks
        // a session cookie. The shop's cookie is split at its first '=' into name and value.
        const std::string path =
            m_files.Write(name, "# Netscape HTTP Cookie File\n#HttpOnly_.taobao.com\tTRUE\t/\tFALSE\t0\t" +
                                    cookie.substr(0, equals) + "\t" + cookie.substr(equals + 1) + "\n");
        ::chmod(path.c_str(), mode);
        return path;
    }

    static std::vector<std::string> Lines(const std::string& text) { return TextLines(text); }
};

TEST_F(CommandLine, JsonPublishDecoratesTheShopAndReportsEverything) {
    WriteFullPackage();
    // A relative template folder resolves inside the scratch folder the program runs in.
    const ProgramRun run = Run({"--publish", "tpl", "--cookies", SessionFile(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;

    // Parsing the whole of stdout fails if anything besides the report was printed there.
    const nlohmann::json report = nlohmann::json::parse(run.out);  // stdout is the object alone
    EXPECT_EQ(report["result"], 1);
    EXPECT_EQ(report["published"], true);
    // Without --areas, sign, main and categories are published, and the left area is not.
    EXPECT_EQ(report["areas"], nlohmann::json::array({"sign", "main", "categories"}));
    EXPECT_EQ(report["messages"], nlohmann::json::array());
    ASSERT_TRUE(report["shopFront"].is_string());
    EXPECT_EQ(report["shopFront"].get<std::string>().rfind("http://", 0), 0u);
    const std::vector<std::string> log = report["log"];
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), Utf8("模板发布成功"));
    EXPECT_EQ(log.front().find(" : "), std::string::npos) << "no time stamps in the report";

    // The log lines went to standard error, stamped, in the same order.
    const std::vector<std::string> stamped = Lines(run.err);
    ASSERT_GE(stamped.size(), log.size());
    // Cutting everything up to and including the first " : " removes the stamp, and the rest must
    // equal the report's last log line.
    EXPECT_EQ(stamped.back().substr(stamped.back().find(" : ") + 3), log.back());

    auto lock = m_shop.Lock();
    EXPECT_TRUE(m_shop.published);
    EXPECT_FALSE(m_shop.shopSign.bytes.empty());
    EXPECT_FALSE(m_shop.FindModule("201")->content.empty());
    EXPECT_TRUE(m_shop.FindModule("203")->content.empty()) << "the left area is not a default";
    EXPECT_EQ(m_shop.FindCategory("12"), nullptr) << "the shop's old categories were replaced";
}

TEST_F(CommandLine, PlainPublishPrintsTheWindowsLogLinesAndTheShopFront) {
    WriteFullPackage();
    // A trailing slash on the template folder is accepted.
    const ProgramRun run = Run({"--publish", m_files.PathOf("tpl") + "/", "--cookies", SessionFile(), "--areas",
                                "main,left"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    // "yy-mm-dd  HH:MM:SS : text"
    for (const std::string& line : lines) {
        if (line.rfind("shop front: ", 0) == 0) continue;
        // Taking "26-01-02  10:20:30 : text" as an example: the date takes bytes 0 to 7, two
        // spaces sit at 8 and 9, the time at 10 to 17 and " : " at 18 to 20. The text therefore
        // starts at byte 21.
        ASSERT_GE(line.size(), 21u) << line;
        EXPECT_EQ(line.substr(8, 2), "  ") << line;
        EXPECT_EQ(line.substr(18, 3), " : ") << line;
    }
    // The last line is the success message, so the shop front line is printed, but not last.
    EXPECT_EQ(lines.back().substr(21), Utf8("模板发布成功"));
    EXPECT_NE(run.out.find("\nshop front: http://"), std::string::npos);

    auto lock = m_shop.Lock();
    // Only main and left were asked for. The sign stays empty, and category 12 survives.
    EXPECT_TRUE(m_shop.shopSign.bytes.empty()) << "only the areas asked for";
    EXPECT_FALSE(m_shop.FindModule("201")->content.empty());
    EXPECT_FALSE(m_shop.FindModule("203")->content.empty());
    EXPECT_NE(m_shop.FindCategory("12"), nullptr);
}

TEST_F(CommandLine, MessageBoxOfAPublishIsReportedNotShown) {
    WriteFullPackage();
    // Without the sign picture the sign area cannot be published, and the run raises a message
    // box.
    ASSERT_TRUE(plat::fs::RemoveFile(Package() + "/head/head.gif"));
    const ProgramRun run = Run({"--publish", "tpl", "--cookies", SessionFile(), "--json", "--areas", "sign"});
    // Exit status 1 means the publish ran and failed. Runs that cannot start exit with 2.
    EXPECT_EQ(run.status, 1) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["result"], 0);
    EXPECT_EQ(report["published"], false);
    EXPECT_EQ(report["messages"],
              nlohmann::json::parse(Utf8("[{\"caption\": \"错误\", \"text\": \"没有发现店招文件\"}]")));
    EXPECT_EQ(report["log"].back(), Utf8("模板发布失败"));
    // On stderr, the box is reported as caption and text.
    EXPECT_NE(run.err.find(Utf8("message box: 错误: 没有发现店招文件")), std::string::npos);
}

TEST_F(CommandLine, RunsThatCannotStartSayWhyAndSendNothing) {
    WriteFullPackage();
    const std::string session = SessionFile();
    m_files.Write("not-cookies.txt", "sid=abc; Path=/\n");
    m_files.Write("other-site.txt", "example.org\tFALSE\t/\tFALSE\t0\tsid\tabc\n");
    // These two files are made private, so a permission warning cannot add a second stderr line.
    for (const char* name : {"not-cookies.txt", "other-site.txt"}) ::chmod(m_files.PathOf(name).c_str(), 0600);
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--publish"}, "--publish needs a value"},
        {{"--publish", "tpl", "--cookies"}, "--cookies needs a value"},
        {{"--publish", "tpl", "--areas", "main,footer", "--cookies", session}, "unknown area 'footer'"},
        {{"--publish", "no-such-folder", "--cookies", session}, "template folder not found: no-such-folder"},
        {{"--publish", "tpl"}, "not logged in: give --cookies FILE, or run with a display to log in"},
        {{"--publish", "tpl", "--cookies", "missing.txt"}, "cannot read cookie file missing.txt"},
        {{"--publish", "tpl", "--cookies", "not-cookies.txt"}, "is not in the Netscape cookie-file format"},
        {{"--publish", "tpl", "--cookies", "other-site.txt"}, "holds no cookie for the marketplace"},
        {{"--json"}, "go with --publish FOLDER"},
    };
    // Every case must give exit status 2, exactly one stderr line holding the reason, and nothing
    // on stdout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // Checked once after all cases: none of them reached the marketplace.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(CommandLine, CheckStopsOnErrorsBeforeAnythingIsSentAndReportsWarnings) {
    WriteFullPackage();
    // The code refers to gone.jpg, which the template does not hold, and that is an error.
    WriteFile("tpl/main/code.txt", "<img src=\"top.jpg\"><img src=\"gone.jpg\">\r\n");
    const ProgramRun stopped = Run({"--publish", "tpl", "--cookies", SessionFile(), "--check", "--json"});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_NE(stopped.err.find("template check found errors in tpl; nothing was sent"), std::string::npos);
    // The check runs before any request is sent.
    EXPECT_TRUE(m_server.Requests().empty());
    const nlohmann::json report = nlohmann::json::parse(stopped.out);
    EXPECT_EQ(report["checks"], nlohmann::json::parse(Utf8("[{\"level\": \"error\", \"file\": \"main/code.txt\", "
                                                           "\"text\": \"代码引用的图片不在模板中: gone.jpg\"}]")));

    WriteFile("tpl/main/code.txt", "<img src=\"top.jpg\">\r\n");
    // A stray file only draws a warning, which does not stop the publish.
    WriteFile("tpl/notes.doc", "x");
    const ProgramRun published = Run({"--publish", "tpl", "--cookies", SessionFile(), "--check", "--json"});
    ASSERT_EQ(published.status, 0) << published.err;
    const nlohmann::json checks = nlohmann::json::parse(published.out)["checks"];
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]["level"], "warning");
    EXPECT_EQ(checks[0]["file"], "notes.doc");
}

TEST_F(CommandLine, SavedSessionIsPrivateAndServesTheNextPublish) {
    WriteFullPackage();
    // A cookie file others can read draws a warning but is still used.
    const ProgramRun first = Run({"--publish", "tpl", "--areas", "main", "--cookies", SessionFile("shared.txt", 0644),
                                  "--save-cookies", "saved.txt"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("can be read by others"), std::string::npos) << "warned, as ssh warns for keys";
    struct stat info {};
    ASSERT_EQ(::stat(m_files.PathOf("saved.txt").c_str(), &info), 0);
    // The saved session file is private whatever the mode of the file it came from.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const ProgramRun second = Run({"--publish", "tpl", "--areas", "main", "--cookies", "saved.txt", "--json"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(second.out)["published"], true);
    // The saved file is 0600, so the second run gives no warning.
    EXPECT_EQ(second.err.find("can be read by others"), std::string::npos);
}

TEST_F(CommandLine, HelpAndVersionAnswerWithoutAnything) {
    const ProgramRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--publish FOLDER", "--areas LIST", "--cookies FILE", "--save-cookies FILE", "--json",
                               "--check", "--update-templates", "--check-update"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Ornavel 1.0\n");
    // Neither help nor version contacts the marketplace.
    EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
}  // namespace publish_test
