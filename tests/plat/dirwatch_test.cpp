#include "plat/dirwatch.h"

#include <thread>

#include "tests/plat/dirwatch_fixture.h"

TEST_F(DirWatchTest, a_zero_wait_times_out_and_keeps_the_read_for_the_next_change) {
    EXPECT_EQ(plat::wait_dir_changes(*watch_, 0).kind, plat::WatchResult::Kind::TimedOut);
    std::ofstream(dir_ / "a.txt") << "x";
    EXPECT_TRUE(reports("a.txt")) << "no report of a.txt within 10 s";
}

TEST(DirWatch, a_missing_folder_is_an_error) {
    auto watch = plat::open_dir_watch(core::path_to_utf8(std::filesystem::temp_directory_path() / "tessaloo-no-such-dir"));
    EXPECT_FALSE(watch.has_value());
}

TEST_F(DirWatchTest, a_wake_ends_a_wait_without_end_and_the_next_change_is_still_seen) {
    EXPECT_EQ(plat::wait_dir_changes(*watch_, 0).kind, plat::WatchResult::Kind::TimedOut);
    plat::DirWatchWaker waker = plat::dir_watch_waker(*watch_);
    // From another thread, as a stop comes; a wake before the wait is kept for it.
    std::thread([waker] { waker.wake(); }).join();
    EXPECT_EQ(plat::wait_dir_changes(*watch_, plat::kWaitWithoutEnd).kind, plat::WatchResult::Kind::Woken);
    std::ofstream(dir_ / "b.txt") << "x";
    EXPECT_TRUE(reports("b.txt")) << "no report of b.txt within 10 s after the wake";
}

TEST_F(DirWatchTest, two_wakes_before_a_wait_end_only_that_wait) {
    plat::DirWatchWaker waker = plat::dir_watch_waker(*watch_);
    waker.wake();
    waker.wake();
    EXPECT_EQ(plat::wait_dir_changes(*watch_, plat::kWaitWithoutEnd).kind, plat::WatchResult::Kind::Woken);
    EXPECT_EQ(plat::wait_dir_changes(*watch_, 0).kind, plat::WatchResult::Kind::TimedOut);
}
