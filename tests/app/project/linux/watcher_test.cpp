// Watches over folder trees, which inotify follows into new sub-folders.
#include "../watchchannel.h"
#include "tests/app/tempdir.h"

using namespace watch_test;
using namespace std::chrono_literals;

TEST(ProjectWatchTree, changes_below_the_folder_and_in_new_sub_folders_are_seen) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "src");
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(app::start_project_watch(c.channel.wake, shared, dir.text(), true));
    std::this_thread::sleep_for(300ms);
    write(dir.path / "src" / "main.py", "x = 0\n");
    auto seen = c.refreshes(3000ms);
    ASSERT_EQ(seen.size(), 1u);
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

TEST(ProjectWatchTree, a_folder_that_vanishes_ends_the_watch_with_one_refresh) {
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
