#pragma once
// The App channel's end for watch tests, a start that waits until the
// folder is watched, and how to tell that a watch ended. Every wait is for
// its event, with a deadline far beyond it that only a fault reaches.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/project/watcher.h"

namespace watch_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kEventWait = 20s;
// How often the test looks at the channel and the watch's end.
constexpr auto kLook = 20ms;

struct Channel {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    // The refreshes that came, with when the test took each.
    std::vector<std::pair<app::ProjectRefresh, Clock::time_point>> seen;

    // Takes what has come.
    void drain() {
        while (auto event = channel.events.try_receive())
            if (auto* refresh = std::get_if<app::ProjectRefresh>(&*event)) seen.emplace_back(*refresh, Clock::now());
    }
    // Waits until `count` refreshes in all have come.
    bool until(std::size_t count) {
        const auto give_up = Clock::now() + kEventWait;
        for (drain(); seen.size() < count && Clock::now() < give_up; drain()) std::this_thread::sleep_for(kLook);
        return seen.size() >= count;
    }
};

// Starts a watch of `folder` and returns once it watches it; false when it
// never did.
inline bool start_watching(Channel& c, const app::WatchGeneration& shared, const std::string& folder, bool start) {
    auto opened = std::make_shared<std::promise<void>>();
    std::future<void> watching = opened->get_future();
    if (!app::start_project_watch(c.channel.wake, shared, folder, start, [opened] { opened->set_value(); }))
        return false;
    return watching.wait_for(kEventWait) == std::future_status::ready;
}

inline void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The watch thread keeps one reference to the generation while it runs:
// waits until it has let go of it. Nothing it sends can come after that.
inline bool ends(const app::WatchGeneration& shared) {
    const auto give_up = Clock::now() + kEventWait;
    while (shared.use_count() > 1 && Clock::now() < give_up) std::this_thread::sleep_for(kLook);
    return shared.use_count() == 1;
}

}  // namespace watch_test
