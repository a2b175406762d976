// Posted messages without a wx application: queued, then delivered by the pump.
#include <gtest/gtest.h>

#include <thread>

#include "platform/messages.h"

using namespace plat::messages;

namespace {

struct Received {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
    std::thread::id thread;
};

TEST(Messages, PostsFromAWorkerAreDeliveredInOrderOnThePumpingThread) {
    std::vector<Received> received;
    Handle window = Register([&](unsigned message, uintptr_t w, intptr_t l) {
        received.push_back({message, w, l, std::this_thread::get_id()});
    });
    ASSERT_NE(window, nullptr);
    std::thread worker([&] {
        EXPECT_TRUE(Post(window, 0x778, 1, 2));
        EXPECT_TRUE(Post(window, 0x69A, 0, -5));
    });
    worker.join();
    EXPECT_TRUE(received.empty());  // nothing runs on the posting thread

    EXPECT_EQ(DeliverPending(), 2u);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 0x778u);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[0].lParam, 2);
    EXPECT_EQ(received[1].message, 0x69Au);
    EXPECT_EQ(received[1].lParam, -5);
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
    EXPECT_EQ(DeliverPending(), 0u);
    Unregister(window);
}

TEST(Messages, PostsToNoWindowOrAGoneWindowAreDropped) {
    int calls = 0;
    EXPECT_FALSE(Post(nullptr, 0x778, 0, 0));

    Handle gone = Register([&](unsigned, uintptr_t, intptr_t) { ++calls; });
    Unregister(gone);
    EXPECT_FALSE(Post(gone, 0x778, 0, 0));

    // Unregistered between the post and the delivery: dropped then.
    Handle closing = Register([&](unsigned, uintptr_t, intptr_t) { ++calls; });
    EXPECT_TRUE(Post(closing, 0x778, 0, 0));
    Unregister(closing);
    EXPECT_EQ(DeliverPending(), 0u);

    // A new receiver never gets what was meant for an old one.
    Handle fresh = Register([&](unsigned, uintptr_t, intptr_t) { ++calls; });
    EXPECT_NE(fresh, gone);
    EXPECT_NE(fresh, closing);
    EXPECT_EQ(DeliverPending(), 0u);
    EXPECT_EQ(calls, 0);
    Unregister(fresh);
}

}  // namespace
