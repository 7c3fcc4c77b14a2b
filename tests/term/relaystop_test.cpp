// A relay's stop tells each listener once: those listening when it comes,
// and at once those that listen later; one that stopped listening never.
#include "term/relaystop.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

namespace {

TEST(RelayStop, tells_each_listener_once_and_none_that_stopped_listening) {
    term::RelayStop stop;
    int early = 0, gone = 0, late = 0;
    const term::RelayStop::Listening listening = stop.listen([&] { ++early; });
    { const term::RelayStop::Listening left = stop.listen([&] { ++gone; }); }
    EXPECT_FALSE(stop.requested());
    stop.request();
    stop.request();
    EXPECT_TRUE(stop.requested());
    EXPECT_EQ(early, 1);
    EXPECT_EQ(gone, 0);
    const term::RelayStop::Listening after = stop.listen([&] { ++late; });
    EXPECT_EQ(late, 1) << "a listener after the stop is told at once";
}

// The stop asked on one thread ends a wait on another, which stops listening
// as soon as it wakes, perhaps while the stop is still telling it.
TEST(RelayStop, ends_a_wait_on_another_thread) {
    for (int round = 0; round < 50; ++round) {
        term::RelayStop stop;
        std::promise<void> listening;
        std::thread waiter([&] {
            std::promise<void> stopped;
            std::future<void> woken = stopped.get_future();
            {
                const term::RelayStop::Listening on_stop = stop.listen([&] { stopped.set_value(); });
                listening.set_value();
                woken.wait();
            }
        });
        listening.get_future().wait();
        stop.request();
        waiter.join();
    }
}

}  // namespace
