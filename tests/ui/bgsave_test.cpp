// Latest-wins saves: the last request for a file wins, other files are
// untouched by it, and missing folders are created.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/path.h"
#include "ui/bgsave.h"

namespace quorl {
namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("bgsave-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return core::path_to_utf8(path / name); }
};

std::string contents(const std::string& path) {
    auto r = core::read_file(path);
    return r ? *r : "<" + r.error().message + ">";
}

TEST(BackgroundSave, the_latest_request_wins_and_folders_are_created) {
    TempDir dir;
    const std::string layout = dir.file("deep/er/layout.json");
    std::uint64_t a = request_save(layout, "first");
    std::uint64_t b = request_save(layout, "second");
    std::uint64_t c = request_save(layout, "third");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    wait_for_saves();
    EXPECT_EQ(contents(layout), "third");
    EXPECT_FALSE(std::filesystem::exists(layout + ".tmp"));
}

TEST(BackgroundSave, saves_of_different_files_never_cancel_each_other) {
    TempDir dir;
    for (int round = 0; round < 20; ++round) {
        request_save(dir.file("a.json"), "a" + std::to_string(round));
        request_save(dir.file("b.json"), "b" + std::to_string(round));
    }
    wait_for_saves();
    EXPECT_EQ(contents(dir.file("a.json")), "a19");
    EXPECT_EQ(contents(dir.file("b.json")), "b19");
}

TEST(BackgroundSave, a_superseded_job_writes_nothing) {
    TempDir dir;
    const std::string path = dir.file("x.json");
    request_save(path, "kept");
    wait_for_saves();
    // A job whose generation is not the latest for its path is skipped.
    run_save_job(SaveJob{path, "stale", 1});
    EXPECT_EQ(contents(path), "kept");
}

TEST(BackgroundSave, a_failed_write_leaves_the_old_file) {
    TempDir dir;
    const std::string blocker = dir.file("file");
    request_save(blocker, "old");
    wait_for_saves();
    // The parent of this path is a file: the write must fail quietly.
    request_save(blocker + "/child.json", "new");
    wait_for_saves();
    EXPECT_EQ(contents(blocker), "old");
}

} // namespace
} // namespace quorl
