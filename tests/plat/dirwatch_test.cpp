#include "plat/dirwatch.h"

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
