#include "plat/dirwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/path.h"

namespace {

// Waits in short steps until the watch reports `name` or the deadline passes.
bool reports(plat::DirWatch& watch, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        plat::WatchResult result = plat::wait_dir_changes(watch, 200);
        if (result.kind == plat::WatchResult::Kind::Failed) return false;
        for (std::string path : result.paths) {
            std::replace(path.begin(), path.end(), '\\', '/');
            if (path == name) return true;
        }
    }
    return false;
}

}  // namespace

TEST(DirWatch, times_out_at_once_then_reports_changes_deep_in_the_tree) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessaloo-dirwatch";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "src");
    auto watch = plat::open_dir_watch(core::path_to_utf8(dir));
    ASSERT_TRUE(watch) << watch.error().message;

    EXPECT_EQ(plat::wait_dir_changes(*watch, 0).kind, plat::WatchResult::Kind::TimedOut);
    // The pending read is kept: a change after the time-out is still seen.
    std::ofstream(dir / "a.txt") << "x";
    EXPECT_TRUE(reports(*watch, "a.txt")) << "no report of a.txt within 10 s";
    std::ofstream(dir / "src" / "b.txt") << "y";
    EXPECT_TRUE(reports(*watch, "src/b.txt")) << "no report of src/b.txt within 10 s";
    std::filesystem::create_directories(dir / "src" / "new");
    EXPECT_TRUE(reports(*watch, "src/new"));
    std::ofstream(dir / "src" / "new" / "c.txt") << "z";
    EXPECT_TRUE(reports(*watch, "src/new/c.txt")) << "a folder made after the start is watched too";
    std::filesystem::remove_all(dir);
}

TEST(DirWatch, a_missing_folder_is_an_error) {
    auto watch = plat::open_dir_watch(core::path_to_utf8(std::filesystem::temp_directory_path() / "tessaloo-no-such-dir"));
    EXPECT_FALSE(watch.has_value());
}
