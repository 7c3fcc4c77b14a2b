#include "watchchannel.h"
#include "tests/app/tempdir.h"

using namespace watch_test;
using namespace std::chrono_literals;

TEST(ProjectWatch, a_burst_of_writes_gives_one_refresh_two_seconds_after_the_last) {
    TempDir dir;
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(start_watching(c, shared, dir.text(), true));
    Clock::time_point last_write;
    for (int i = 0; i < 50; ++i) {
        last_write = Clock::now();  // before the write: the watch cannot see it sooner
        write(dir.path / "main.py", "print(" + std::to_string(i) + ")\n");
        std::this_thread::sleep_for(20ms);  // the burst's own pace
    }
    ASSERT_TRUE(c.until(1)) << "no refresh";
    EXPECT_GE(c.seen[0].second - last_write, app::watch_quiet_time) << "a refresh before the writes had settled";
    EXPECT_EQ(c.seen[0].first.folder, dir.text());
    EXPECT_TRUE(c.seen[0].first.start);
    EXPECT_TRUE(c.seen[0].first.remap);
    EXPECT_FALSE(c.seen[0].first.rescan);
    EXPECT_EQ(c.seen[0].first.generation, shared->load());

    // One more write gives one more refresh, and nothing came between.
    const auto again = Clock::now();
    write(dir.path / "main.py", "print('again')\n");
    ASSERT_TRUE(c.until(2)) << "no refresh for a later write";
    EXPECT_GE(c.seen[1].second - again, app::watch_quiet_time) << "a second refresh for the burst";

    app::stop_project_watch(shared);
    EXPECT_TRUE(ends(shared));
    c.drain();
    EXPECT_EQ(c.seen.size(), 2u);
}

TEST(ProjectWatch, a_new_generation_stops_the_old_watch_without_a_late_event) {
    TempDir dir;
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(start_watching(c, shared, dir.text(), false));
    write(dir.path / "package-lock.json", "{}\n");
    // Time for the watch to take the change in before it is stopped (should
    // it not have, the stop is only earlier: the test cannot fail by it).
    std::this_thread::sleep_for(100ms);
    app::stop_project_watch(shared);
    EXPECT_TRUE(ends(shared));
    c.drain();
    EXPECT_TRUE(c.seen.empty());
}

TEST(ProjectWatch, a_stop_ends_a_watch_that_waits_for_a_change_that_never_comes) {
    TempDir dir;
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(start_watching(c, shared, dir.text(), false));
    // Nothing changes: the watch waits without end until the stop wakes it.
    app::stop_project_watch(shared);
    EXPECT_TRUE(ends(shared)) << "the stop did not reach the waiting watch";
    c.drain();
    EXPECT_TRUE(c.seen.empty());
}

TEST(ProjectWatch, a_new_watch_on_the_same_generation_ends_the_one_before) {
    TempDir first, second;
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(start_watching(c, shared, first.text(), false));
    ASSERT_TRUE(start_watching(c, shared, second.text(), false));
    // Each running watch holds one reference: only the second is left.
    const auto give_up = Clock::now() + kEventWait;
    while (shared.use_count() > 2 && Clock::now() < give_up) std::this_thread::sleep_for(kLook);
    EXPECT_EQ(shared.use_count(), 2) << "the first watch still waits";
    app::stop_project_watch(shared);
    EXPECT_TRUE(ends(shared));
}
