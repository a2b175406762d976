// The program update check against the simulated vendor server: which versions lead to the
// question, what an accepted update opens and records, what "No" leaves, and the manifests and
// servers that end the check quietly.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "StderrCapture.h"
#include "UpdateFixture.h"
#include "update/UpdateCheck.h"

namespace update_test {
namespace {

const char kQuestionLine[] = "message box: 版本升级: 发现更新的版本，现在是否更新?\n";  // UTF-8 on stderr

class UpdateCheck : public UpdateFixture {
protected:
    void ServeManifest(const std::string& text) { marketsim::ServeManifest(m_server, text); }

    // Runs the check; `question` receives what the message box wrote on standard error.
    bool Check(std::string* question = nullptr) {
        StderrCapture capture;
        const bool ended = CheckForUpdate(IniPath());
        const std::string written = capture.Stop();
        if (question) *question = written;
        return ended;
    }
};

TEST_F(UpdateCheck, OnlyANewerVersionLeadsToTheQuestion) {
    setenv("ORNAVEL_UNATTENDED", "no", 1);
    const struct {
        const char* installed;  // nullptr: not recorded yet (1.0.0.0)
        const char* newest;
        bool asked;
    } cases[] = {
        {"1.0.0.0", "1.0.0.0", false},
        {"1.2.0.0", "1.1.5.0", false},  // a newer install is not "updated" to an older version
        {"2.0.0.0", "1.1.0.0", false},
        {"1.1.5.0", "1.2.0.0", true},
        {"1.0.0.9", "1.0.1.0", true},
        {nullptr, "1.0.0.1", true},
        {nullptr, "1.0.0.0", false},
    };
    for (const auto& c : cases) {
        const std::string ini = c.installed ? std::string("[common]\r\nversion=") + c.installed + "\r\n" : "";
        WriteIni(ini);
        ServeManifest("<xml><version>" + std::string(c.newest) + "</version></xml>");
        std::string question;
        EXPECT_FALSE(Check(&question));  // "No"
        EXPECT_EQ(question, c.asked ? Utf8(kQuestionLine) : "") << c.installed << " -> " << c.newest;
        EXPECT_EQ(Ini(), ini) << "No changes nothing";
    }
    EXPECT_EQ(Opened(0), "");
}

TEST_F(UpdateCheck, AcceptedUpdateOpensTheDownloadAndRecordsTheVersionAsWritten) {
    WriteIni("[common]\r\nversion=1.0.0.0\r\n");
    ServeManifest("<version>1.3.0.0</version>\r\n<download>http://dl.example/ornavel-1.3.exe</download>");
    const long before = static_cast<long>(std::time(nullptr));
    std::string question;
    EXPECT_TRUE(Check(&question));
    EXPECT_EQ(question, Utf8(kQuestionLine));
    std::smatch time;
    const std::string opened = Opened();
    ASSERT_TRUE(std::regex_match(opened, time, std::regex(R"(http://dl\.example/ornavel-1\.3\.exe\?&t=(\d+))")))
        << opened;
    EXPECT_GE(std::stol(time[1]), before);
    EXPECT_EQ(Ini(), "[common]\r\nversion=1.3.0.0\r\n");

    const auto requests = RequestsTo(marketsim::kUpdateHost, marketsim::kManifestPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip, deflate");  // the manifest comes compressed
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)");

    // The same version does not ask again.
    EXPECT_FALSE(Check(&question));
    EXPECT_EQ(question, "");
}

TEST_F(UpdateCheck, DownloadAddressesAsTheManifestGivesThem) {
    const struct {
        const char* download;
        const char* opened;  // a pattern
    } cases[] = {
        {"http://dl.example/setup.exe", R"(http://dl\.example/setup\.exe\?&t=\d+)"},
        {"https://dl.example/get?file=setup&v=2", R"(https://dl\.example/get\?file=setup&v=2&t=\d+)"},
        {"http://dl.example/news.html", R"(http://dl\.example/news\.html)"},
        {"http://dl.example/news.htm", R"(http://dl\.example/news\.htm)"},
        {"http://dl.example/NEWS.HTML", R"(http://dl\.example/NEWS\.HTML\?&t=\d+)"},  // the ending is exact case
        {"", R"(http://update\.ornavel\.example/download\.html)"},
        // Anything but a web address could start a program: the vendor's download page instead.
        {"/usr/bin/xterm", R"(http://update\.ornavel\.example/download\.html)"},
        {"file:///etc/passwd", R"(http://update\.ornavel\.example/download\.html)"},
        {"ftp://dl.example/setup.exe", R"(http://update\.ornavel\.example/download\.html)"},
        {"javascript:alert(1)", R"(http://update\.ornavel\.example/download\.html)"},
    };
    for (const auto& c : cases) {
        const std::string address = DownloadAddress(c.download);
        EXPECT_TRUE(std::regex_match(address, std::regex(c.opened))) << c.download << " -> " << address;
    }

    // End to end: a manifest without a download element opens the vendor's download page.
    ServeManifest("<version>9.0.0.0</version>");
    EXPECT_TRUE(Check());
    EXPECT_EQ(Opened(), "http://update.ornavel.example/download.html");
}

TEST_F(UpdateCheck, TheConfiguredManifestAddressIsAsked) {
    WriteIni("[common]\r\nupdateUrl=http://mirror.example/v.xml?channel=beta\r\n");
    m_server.Route("mirror.example", "/v.xml", [](const marketsim::HttpRequest&) {
        return marketsim::HttpResponse::Text("<version>1.0.0.1</version>");
    });
    EXPECT_TRUE(Check());
    EXPECT_EQ(Opened(), "http://update.ornavel.example/download.html");
    const auto requests = RequestsTo("mirror.example", "/v.xml");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "channel=beta");
    EXPECT_TRUE(RequestsTo(marketsim::kUpdateHost).empty());
}

// Every one of these ends the check with false, asks nothing, opens nothing and records nothing.
TEST_F(UpdateCheck, BadManifestsAndFailingServersEndTheCheckQuietly) {
    const std::string huge = std::string(3 * 1024 * 1024, 'x');
    const struct {
        const char* why;
        std::string manifest;
        marketsim::FaultKind fault;
        int status;  // 0: no fault
    } cases[] = {
        {"empty answer", "", marketsim::FaultKind::Status, 0},
        {"no version", "<xml>nothing</xml>", marketsim::FaultKind::Status, 0},
        {"tags but no value", "<version></version><download></download>", marketsim::FaultKind::Status, 0},
        {"unclosed version", "<version>9.0.0.0", marketsim::FaultKind::Status, 0},
        {"version of another case", "<Version>9.0.0.0</Version>", marketsim::FaultKind::Status, 0},
        {"not a version", "<version>latest</version>", marketsim::FaultKind::Status, 0},
        // Recorded as written, a line break would put a line of the manifest's into the configuration.
        {"version with a line break", "<version>9.0.0.0\r\nupdateUrl=http://evil.example/</version>",
         marketsim::FaultKind::Status, 0},
        {"huge and no version", huge, marketsim::FaultKind::Status, 0},
        {"not GBK and no version", std::string("\xff\xfe\x00<\x00v\x00", 7), marketsim::FaultKind::Status, 0},
        {"error status", "<version>9.0.0.0</version>", marketsim::FaultKind::Status, 500},
        {"not found", "<version>9.0.0.0</version>", marketsim::FaultKind::Status, 404},
        {"answer cut off", "<version>9.0.0.0</version>", marketsim::FaultKind::CloseMidAnswer, 1},
        {"silent host", "<version>9.0.0.0</version>", marketsim::FaultKind::Silent, 1},
    };
    WriteIni("[common]\r\nversion=1.0.0.0\r\n");
    for (const auto& c : cases) {
        m_server.ClearFaults();
        if (c.status != 0) m_server.AddFault(marketsim::kUpdateHost, marketsim::kManifestPath, {c.fault, c.status});
        ServeManifest(c.manifest);
        std::string question;
        EXPECT_FALSE(Check(&question)) << c.why;
        EXPECT_EQ(question, "") << c.why;
        EXPECT_EQ(Ini(), "[common]\r\nversion=1.0.0.0\r\n") << c.why;
    }
    EXPECT_EQ(Opened(0), "");
}

TEST_F(UpdateCheck, AnEmptyManifestAddressAsksNoServer) {
    WriteIni("[common]\r\nupdateUrl=\r\n");
    ServeManifest("<version>9.0.0.0</version>");
    EXPECT_FALSE(Check());
    EXPECT_TRUE(m_server.Requests().empty());
}

// With no browser to open the download, the seller could not update: the program starts and the
// question comes again next time.
TEST_F(UpdateCheck, NoBrowserNoUpdateAndTheQuestionReturns) {
    setenv("BROWSER", m_files.PathOf("no-such-browser").c_str(), 1);
    WriteIni("[common]\r\nversion=1.0.0.0\r\n");
    ServeManifest("<version>1.1.0.0</version><download>http://dl.example/a.html</download>");
    std::string question;
    EXPECT_FALSE(Check(&question));
    EXPECT_EQ(question, Utf8(kQuestionLine));
    EXPECT_EQ(Ini(), "[common]\r\nversion=1.0.0.0\r\n");
}

}  // namespace
}  // namespace update_test
