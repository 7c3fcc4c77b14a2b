#include "app/events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Fixture {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> posts{0};
    app::AppChannel channel = app::make_app_channel(flag, [this] { posts.fetch_add(1); });
};

TEST(WakeApp, ManySendersBeforeTheUiRunsCostOneWakeUpAndKeepEachSendersOrder) {
    Fixture f;
    constexpr int per_thread = 10000;
    auto send = [&](std::uint64_t pane) {
        app::WakeHandle mine = f.channel.wake;
        for (int i = 0; i < per_thread; ++i)
            ASSERT_FALSE(app::wake_app(mine, app::PaneOutput{pane, std::to_string(i)}));
    };
    std::thread a(send, 1), b(send, 2);
    a.join();
    b.join();
    EXPECT_EQ(f.posts.load(), 1);

    // The UI thread: clear the flag, then drain.
    f.flag->store(false);
    int next[3] = {0, 0, 0};
    int taken = 0;
    while (auto event = f.channel.events.try_receive()) {
        auto& out = std::get<app::PaneOutput>(*event);
        EXPECT_EQ(out.bytes, std::to_string(next[out.pane]++));
        ++taken;
    }
    EXPECT_EQ(taken, 2 * per_thread);
}

TEST(WakeApp, NoEventWaitsWithoutAPendingWakeUp) {
    Fixture f;
    std::atomic<bool> done{false};
    constexpr int total = 20000;
    std::thread sender([&] {
        for (int i = 0; i < total; ++i) app::wake_app(f.channel.wake, app::PaneExited{static_cast<std::uint64_t>(i)});
        done = true;
    });
    // A UI thread that handles each wake-up as the window would: clear the
    // flag, drain. Whenever the channel is non-empty, a wake-up is pending.
    int taken = 0;
    int wakes_seen = 0;
    while (taken < total) {
        if (f.posts.load() > wakes_seen) {
            ++wakes_seen;
            f.flag->store(false);
            while (f.channel.events.try_receive()) ++taken;
        } else if (done) {
            // The sender has finished; posts read after `done` are all of them.
            if (f.posts.load() > wakes_seen) continue;
            // Nothing may be left without a wake-up.
            ASSERT_FALSE(f.channel.events.try_receive().has_value()) << "an event was left without a wake-up";
            ASSERT_EQ(f.posts.load(), wakes_seen);
        }
    }
    sender.join();
    EXPECT_EQ(taken, total);
    EXPECT_LE(f.posts.load(), total);
}

TEST(WakeApp, AfterTheAppEndsSendersAreToldToStop) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    int posts = 0;
    app::WakeHandle wake;
    {
        app::AppChannel channel = app::make_app_channel(flag, [&] { ++posts; });
        wake = channel.wake;
        EXPECT_FALSE(app::wake_app(wake, app::PaneOutput{1, "kept"}));
    }
    EXPECT_TRUE(app::wake_app(wake, app::PaneOutput{1, std::string(8192, 'x')}));
    EXPECT_EQ(posts, 1);  // the send into the ended App posted nothing
}

}  // namespace

TEST(WakeApp, AHandleOfNoChannelReportsTheAppGone) {
    EXPECT_TRUE(app::wake_app(app::WakeHandle{}, app::PaneExited{1}));
}
