// The relay between the publish worker and the window: news arrives on the thread that delivers
// messages, in the order told, interleaved correctly with the other messages the window gets
// meanwhile; a detached relay delivers nothing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "shell/LogRelay.h"
#include "tessamo.h"

namespace {

class Window : public IPublishView {
public:
    Window() {
        // The handler drains the relay only when the relay's own wake message comes in, so queued
        // news lands at the point in the message stream where it was posted, not before other
        // messages posted after it.
        handle = plat::messages::Register([this](unsigned message, uintptr_t, intptr_t) {
            // Any call on a thread other than the one that built the window sets offThread, which
            // the first test expects to stay false.
            if (std::this_thread::get_id() != m_thread) offThread = true;
            if (message == CLogRelay::kWakeMessage) relay.Drain(*this);
            else if (message == WM_CATEGORIZE_PROGRESS) seen.push_back("<categorising>");
        });
        // Attach comes after Register because the relay needs the registered handle to post its
        // wake messages to.
        relay.Attach(handle);
    }
    ~Window() { plat::messages::Unregister(handle); }
    void AddLog(const std::string& line) override { seen.push_back(line); }
    void EnableUpload() override { seen.push_back("<upload enabled>"); }

    CLogRelay relay;
    plat::messages::Handle handle = nullptr;
    std::vector<std::string> seen;
    bool offThread = false;

private:
    std::thread::id m_thread = std::this_thread::get_id();
};

TEST(LogRelayTest, NewsKeepsItsPlaceAmongTheWindowsOtherMessages) {
    Window window;
    std::thread worker([&] {
        window.relay.AddLog("first");
        window.relay.AddLog("second");
        // Posted between the second AddLog and "published", so the expected order proves that
        // relay news and messages posted straight to the window keep one shared order.
        plat::messages::Post(window.handle, WM_CATEGORIZE_PROGRESS, 0, 0);  // as the library does
        window.relay.AddLog("published");
        window.relay.EnableUpload();
    });
    // Joining first means every post is queued before delivery starts, so the empty check below
    // cannot race the worker.
    worker.join();
    EXPECT_TRUE(window.seen.empty()) << "nothing reaches the window before the UI thread delivers";
    plat::messages::DeliverPending();
    EXPECT_EQ(window.seen, (std::vector<std::string>{"first", "second", "<categorising>", "published",
                                                     "<upload enabled>"}));
    EXPECT_FALSE(window.offThread);
}

TEST(LogRelayTest, ADetachedRelayDropsQueuedAndLaterNews) {
    Window window;
    window.relay.AddLog("queued before the window went");
    // Detach comes after a line is already queued; the test expects that line to be dropped along
    // with everything told later.
    window.relay.Detach();
    window.relay.AddLog("told after");
    window.relay.EnableUpload();
    plat::messages::DeliverPending();
    EXPECT_TRUE(window.seen.empty());
}

}  // namespace
