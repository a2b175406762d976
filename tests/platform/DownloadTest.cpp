// Downloads to a file through the simulator: the target changes only when a download completes.
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "marketsim/Server.h"
#include "platform/download.h"
#include "platform/net.h"

using namespace plat;

namespace {

const char kHost[] = "update.ornavel.example";

class DownloadTest : public Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        net::cookies::Clear();
        for (int i = 0; i < 200000; ++i) m_archive += static_cast<char>(i * 7 % 251);
        m_server.Route(kHost, "/tpl/one.rar", [this](const marketsim::HttpRequest& request) {
            m_cookieSeen = request.Header("Cookie");
            auto response = marketsim::HttpResponse::Text(m_archive, "application/octet-stream");
            response.gzipWhenAccepted = false;
            return response;
        });
        m_target = Write("one.rar", "old archive");
        m_callbacks.onBegin = [this] { m_events += "begin "; };
        m_callbacks.onProgress = [this](uint64_t received, uint64_t total) {
            m_lastReceived = received;
            m_lastTotal = total;
            return true;
        };
        m_callbacks.onComplete = [this] { m_events += "complete "; };
        m_callbacks.onError = [this](int error) { m_events += "error " + std::to_string(error) + " "; };
    }
    void TearDown() override {
        m_server.Stop();
        Sandbox::TearDown();
    }

    // Only the target itself may be left in the folder: no temporary file stays behind.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    marketsim::Server m_server;
    std::string m_archive, m_target, m_events, m_cookieSeen;
    uint64_t m_lastReceived = 0, m_lastTotal = 0;
    download::Callbacks m_callbacks;
};

TEST_F(DownloadTest, CompletedDownloadReplacesTheFile) {
    net::cookies::Add(kHost, "session=s1; Path=/");
    EXPECT_EQ(download::ToFile("http://update.ornavel.example/tpl/one.rar?t=1", m_target, m_callbacks), 0);
    EXPECT_EQ(Read(m_target), m_archive);
    EXPECT_EQ(m_events, "begin complete ");
    EXPECT_EQ(m_lastReceived, m_archive.size());
    EXPECT_EQ(m_lastTotal, m_archive.size());
    EXPECT_EQ(m_cookieSeen, "session=s1");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"one.rar"});
}

TEST_F(DownloadTest, FailedDownloadsLeaveTheOldFile) {
    struct Case {
        const char* why;
        marketsim::Fault fault;
        int error;
    } cases[] = {
        {"error status", marketsim::Fault{marketsim::FaultKind::Status, 500}, 500},
        {"not found", marketsim::Fault{marketsim::FaultKind::Status, 404}, 404},
        {"connection closed mid-answer", marketsim::Fault{marketsim::FaultKind::CloseMidAnswer},
         net::kErrConnectionAborted},
    };
    for (const Case& c : cases) {
        m_server.ClearFaults();
        m_server.AddFault(kHost, "/tpl/one.rar", c.fault);
        m_events.clear();
        EXPECT_EQ(download::ToFile("http://update.ornavel.example/tpl/one.rar", m_target, m_callbacks), c.error)
            << c.why;
        EXPECT_EQ(m_events, "begin error " + std::to_string(c.error) + " ") << c.why;
        EXPECT_EQ(Read(m_target), "old archive") << c.why;
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"one.rar"}) << c.why;
    }
}

TEST_F(DownloadTest, CancelledDownloadLeavesTheOldFile) {
    m_callbacks.onProgress = [](uint64_t received, uint64_t) { return received == 0; };
    EXPECT_EQ(download::ToFile("http://update.ornavel.example/tpl/one.rar", m_target, m_callbacks),
              net::kErrCancelled);
    EXPECT_EQ(Read(m_target), "old archive");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"one.rar"});
}

TEST_F(DownloadTest, AddressesThatCannotBeDownloaded) {
    EXPECT_EQ(download::ToFile("", m_target, m_callbacks), net::kErrBadUrl);
    EXPECT_EQ(download::ToFile("ftp://update.ornavel.example/one.rar", m_target, m_callbacks),
              net::kErrUnrecognizedScheme);
    EXPECT_EQ(m_events, "error 12005 error 12006 ");
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(Read(m_target), "old archive");
}

TEST_F(DownloadTest, NewFileIsCreatedWithOrdinaryPermissions) {
    std::string fresh = Path("fresh.rar");
    ASSERT_EQ(download::ToFile("http://update.ornavel.example/tpl/one.rar", fresh), 0);
    EXPECT_EQ(Read(fresh), m_archive);
    auto permissions = std::filesystem::status(fresh).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::group_read, std::filesystem::perms::none);
}

}  // namespace
