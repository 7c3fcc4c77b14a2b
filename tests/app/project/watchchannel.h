#pragma once
// The App channel's end for watch tests, and how to tell that a watch ended.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/project/watcher.h"

namespace watch_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Channel {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});

    // The refreshes that arrive within `within`.
    std::vector<std::pair<app::ProjectRefresh, Clock::time_point>> refreshes(Clock::duration within) {
        std::vector<std::pair<app::ProjectRefresh, Clock::time_point>> out;
        const auto until = Clock::now() + within;
        while (Clock::now() < until) {
            while (auto event = channel.events.try_receive())
                if (auto* refresh = std::get_if<app::ProjectRefresh>(&*event)) out.emplace_back(*refresh, Clock::now());
            std::this_thread::sleep_for(20ms);
        }
        return out;
    }
};

inline void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The watch thread keeps one reference to the generation while it runs.
inline bool ends_within(const app::WatchGeneration& shared, Clock::duration limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (shared.use_count() == 1) return true;
        std::this_thread::sleep_for(10ms);
    }
    return shared.use_count() == 1;
}

}  // namespace watch_test
