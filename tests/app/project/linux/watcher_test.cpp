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
    ASSERT_TRUE(start_watching(c, shared, dir.text(), true));
    // Each write gives its own refresh, no sooner than the quiet time after it.
    struct Step {
        const char* what;
        std::filesystem::path folder;  // made first, when not empty
        std::filesystem::path file;
    };
    // The second step may be refreshed by the new folder itself, so the third step is what shows
    // that a change to a file inside it is seen too.
    const Step steps[] = {
        {"a file below the folder", {}, dir.path / "src" / "main.py"},
        {"a file in a folder made while the watch runs", dir.path / "src" / "more", dir.path / "src" / "more" / "tool.py"},
        {"a later change in that folder", {}, dir.path / "src" / "more" / "tool.py"},
    };
    std::size_t count = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the folder and file are made, so the gap measured below covers the whole
        // step and is never shorter than the gap after the write.
        const auto written = Clock::now();
        if (!step.folder.empty()) std::filesystem::create_directories(step.folder);
        write(step.file, "x = " + std::to_string(count) + "\n");
        // `count` is raised here, after it went into the file's text: tool.py gets "x = 1" in the
        // second step and "x = 2" in the third, so its content really changes.
        ASSERT_TRUE(c.until(++count)) << "no refresh";
        EXPECT_GE(c.seen.back().second - written, app::watch_quiet_time) << "a refresh for the step before";
        EXPECT_TRUE(c.seen.back().first.remap);
    }

    app::stop_project_watch(shared);
    EXPECT_TRUE(ends(shared));
    // Drained after the watch has ended, so a late extra refresh would make the total differ from
    // the three steps.
    c.drain();
    EXPECT_EQ(c.seen.size(), count);
}

TEST(ProjectWatchTree, a_folder_that_vanishes_ends_the_watch_with_one_refresh) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "project");
    Channel c;
    auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
    ASSERT_TRUE(start_watching(c, shared, dir.file("project"), false));
    std::filesystem::remove_all(dir.path / "project");
    ASSERT_TRUE(c.until(1)) << "no refresh";
    EXPECT_TRUE(c.seen[0].first.rescan && c.seen[0].first.remap);
    // Nothing calls stop_project_watch here, so the end must follow from the folder's removal.
    EXPECT_TRUE(ends(shared)) << "the watch did not end by itself";
    c.drain();
    EXPECT_EQ(c.seen.size(), 1u);
}
