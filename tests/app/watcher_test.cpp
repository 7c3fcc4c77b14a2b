#include "app/watcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tempdir.h"

namespace {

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

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The watch thread keeps one reference to the generation while it runs.
bool ends_within(const app::WatchGeneration& shared, Clock::duration limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (shared.use_count() == 1) return true;
        std::this_thread::sleep_for(10ms);
    }
    return shared.use_count() == 1;
}

}  // namespace

TEST(ProjectWatch, a_burst_of_writes_gives_one_refresh_two_seconds_after_the_last) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "src");
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, dir.text(), true));
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 50; ++i) {
        write(dir.path / "src" / "main.py", "print(" + std::to_string(i) + ")\n");
        std::this_thread::sleep_for(20ms);
    }
    const auto last_write = Clock::now();
    auto seen = c.refreshes(4s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_GE(seen[0].second - last_write, 1900ms);
    EXPECT_LE(seen[0].second - last_write, 3000ms);
    EXPECT_EQ(seen[0].first.folder, dir.text());
    EXPECT_TRUE(seen[0].first.start);
    EXPECT_TRUE(seen[0].first.remap);
    EXPECT_FALSE(seen[0].first.rescan);
    EXPECT_EQ(seen[0].first.generation, shared->load());

    // A folder made while the watch runs is watched too.
    std::filesystem::create_directories(dir.path / "src" / "more");
    std::this_thread::sleep_for(400ms);
    write(dir.path / "src" / "more" / "tool.py", "x = 1\n");
    seen = c.refreshes(3500ms);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first.remap);

    app::stop_project_watch(shared);
    EXPECT_TRUE(ends_within(shared, 400ms));
}

TEST(ProjectWatch, a_new_generation_stops_the_old_watch_without_a_late_event) {
    TempDir dir;
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, dir.text(), false));
    std::this_thread::sleep_for(300ms);
    write(dir.path / "package-lock.json", "{}\n");
    std::this_thread::sleep_for(100ms);
    app::stop_project_watch(shared);
    EXPECT_TRUE(ends_within(shared, 400ms));
    EXPECT_TRUE(c.refreshes(2500ms).empty());
}

TEST(ProjectWatch, a_folder_that_vanishes_ends_the_watch_with_one_refresh) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "project");
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, dir.file("project"), false));
    std::this_thread::sleep_for(300ms);
    std::filesystem::remove_all(dir.path / "project");
    auto seen = c.refreshes(1500ms);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first.rescan && seen[0].first.remap);
    EXPECT_TRUE(ends_within(shared, 400ms));
}
