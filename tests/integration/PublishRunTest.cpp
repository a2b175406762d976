// The publish run as the main window starts it: on a worker thread, with everything the worker
// tells the window delivered on the thread that drains messages, in order; and the window closing
// during a run, which must end the run without waiting for the network and destroy nothing the
// worker still uses (this suite also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PublishFixture.h"
#include "shell/LogRelay.h"
#include "shell/PublishRun.h"

namespace publish_test {
namespace {

// What the window would show, and on which thread it was told.
class RecordingView : public IPublishView {
public:
    void AddLog(const std::string& line) override { Record(line); }
    void EnableUpload() override { Record("<upload enabled>"); }

    std::vector<std::string> news;
    bool offThread = false;

private:
    void Record(const std::string& item) {
        if (std::this_thread::get_id() != m_uiThread) offThread = true;
        news.push_back(item);
    }
    std::thread::id m_uiThread = std::this_thread::get_id();
};

class PublishRunTest : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        m_relayWindow = plat::messages::Register([this](unsigned message, uintptr_t, intptr_t) {
            if (message == CLogRelay::kWakeMessage) m_relay.Drain(m_view);
        });
        m_relay.Attach(m_relayWindow);
        m_upload.SetLogSink(&m_relay);
    }
    void TearDown() override {
        m_run.Stop();
        plat::messages::Unregister(m_relayWindow);
        PublishFixture::TearDown();
    }

    bool ShopPublished() {
        auto lock = m_shop.Lock();
        return m_shop.published;
    }

    // Delivers messages on this thread until the run ends (bounded).
    bool PumpUntilEnded(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_run.IsRunning()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            plat::messages::DeliverPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        plat::messages::DeliverPending();
        return true;
    }

    CLogRelay m_relay;
    RecordingView m_view;
    plat::messages::Handle m_relayWindow = nullptr;
    CPublishRun m_run;  // last: ends before what it uses
};

TEST_F(PublishRunTest, TheWorkersNewsReachesTheUiThreadInOrder) {
    GiveShopModules(0);
    WriteFullPackage();
    PublishChoice choice{Package(), true, true, true, true, ""};  // no backup
    ASSERT_TRUE(m_run.Start(m_upload, m_relay, choice));
    EXPECT_FALSE(m_run.Start(m_upload, m_relay, choice)) << "a second run while one is going";
    ASSERT_TRUE(PumpUntilEnded(120000));

    EXPECT_FALSE(m_view.offThread) << "the window was told something on the worker thread";
    ASSERT_GE(m_view.news.size(), 3u);
    EXPECT_EQ(m_view.news[m_view.news.size() - 2], "模板发布成功");
    EXPECT_EQ(m_view.news.back(), "<upload enabled>");
    EXPECT_TRUE(LogLinesWritten().empty()) << "the publisher's lines go through the relay only";
    EXPECT_EQ(m_shopPages.size(), 1u) << "the shop front is opened once";
    EXPECT_TRUE(ShopPublished());

    // A second run may start once the first has ended.
    EXPECT_TRUE(m_run.Start(m_upload, m_relay, choice));
    ASSERT_TRUE(PumpUntilEnded(120000));
    EXPECT_EQ(m_view.news.back(), "<upload enabled>");
}

TEST_F(PublishRunTest, ClosingDuringARunEndsItWithoutWaitingForTheNetwork) {
    GiveShopModules(0);
    WriteFullPackage();
    plat::net::SetTimeouts(60, 60);  // a hang the run would otherwise wait out for a minute
    m_server.AddFault(kDesignHost, "*", marketsim::Fault{marketsim::FaultKind::Silent});
    ASSERT_TRUE(m_run.Start(m_upload, m_relay, PublishChoice{Package(), true, true, true, true, ""}));
    ASSERT_TRUE(m_server.WaitForRequests(1, 20000)) << "the run never asked the marketplace";
    ASSERT_TRUE(m_run.IsRunning());

    // The window going away: its news is no longer wanted, then the run is stopped.
    m_relay.Detach();
    const auto started = std::chrono::steady_clock::now();
    m_run.Stop();
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(m_run.IsRunning());
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the stop waited for the network's timeouts";
    plat::messages::DeliverPending();
    EXPECT_TRUE(m_view.news.empty()) << "news reached a window that had gone";
    EXPECT_FALSE(ShopPublished());

    // The process can go on using the network (a test; the program ends here).
    m_server.ClearFaults();
    m_relay.Attach(m_relayWindow);
    ASSERT_TRUE(m_run.Start(m_upload, m_relay, PublishChoice{Package(), true, false, false, false, ""}));
    ASSERT_TRUE(PumpUntilEnded(120000));
    ASSERT_GE(m_view.news.size(), 2u);
    EXPECT_EQ(m_view.news[m_view.news.size() - 2], "模板发布成功");
}

}  // namespace
}  // namespace publish_test
