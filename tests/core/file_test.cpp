#include "core/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("tessaloo-file-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return core::path_to_utf8(path / core::path_from_utf8(name)); }
};

}  // namespace

TEST(WriteFileAtomic, creates_parents_and_replaces_existing_file) {
    TempDir dir;
    std::string target = dir.file("a/b/caf\xC3\xA9.json");
    ASSERT_TRUE(core::write_file_atomic(target, "first"));
    ASSERT_TRUE(core::write_file_atomic(target, std::string("second\0bytes", 12)));
    auto back = core::read_file(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, std::string("second\0bytes", 12));
    EXPECT_FALSE(fs::exists(core::path_from_utf8(target + ".tmp")));
}

TEST(WriteFileAtomic, failure_keeps_the_old_file_and_leaves_no_temporary) {
    TempDir dir;
    std::string target = dir.file("folder");
    fs::create_directories(core::path_from_utf8(target) / "inside");  // a folder cannot be replaced by a file
    auto result = core::write_file_atomic(target, "x");
    EXPECT_FALSE(result);
    EXPECT_TRUE(fs::is_directory(core::path_from_utf8(target) / "inside"));
    EXPECT_FALSE(fs::exists(core::path_from_utf8(target + ".tmp")));
}

TEST(ReadFile, tells_missing_from_unreadable) {
    TempDir dir;
    auto missing = core::read_file(dir.file("nothing.txt"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().missing);
    auto folder = core::read_file(core::path_to_utf8(dir.path));
    ASSERT_FALSE(folder);
    EXPECT_FALSE(folder.error().missing);
    EXPECT_FALSE(folder.error().message.empty());
}
