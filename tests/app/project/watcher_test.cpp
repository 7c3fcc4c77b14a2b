#include "watchchannel.h"
#include "tests/app/tempdir.h"

using namespace watch_test;
using namespace std::chrono_literals;

TEST(ProjectWatch, a_burst_of_writes_gives_one_refresh_two_seconds_after_the_last) {
    TempDir dir;
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, dir.text(), true));
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 50; ++i) {
        write(dir.path / "main.py", "print(" + std::to_string(i) + ")\n");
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

