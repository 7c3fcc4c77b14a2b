/*
 * Exercises atomic writes and limited reads against real files in a temporary folder that each
 * test makes for itself. The write tests plant leftovers or obstacles beside a target, save
 * through core::write_file_atomic, and then look at both the target and its neighbours. The read
 * tests check which error flag and message a failure carries, and that the config, spaces and
 * workspace loaders pass a size refusal on without touching the file.
 */
#include "core/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/config.h"
#include "core/path.h"
#include "core/spaces.h"
#include "core/workspace.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Owns one folder for the length of a test. Its name includes that of the running test, so an
// object must be created inside a test body: GoogleTest has no current test info outside one.
struct TempDir {
    fs::path path;
    TempDir() {
        path = make_unique_temp_folder(std::string("tessaloo-file-test-") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return core::path_to_utf8(path / core::path_from_utf8(name)); }
};

}  // namespace

TEST(WriteFileAtomic, creates_parents_and_replaces_existing_file) {
    TempDir dir;
    // Neither a nor a/b exists yet, and the accented name sends UTF-8 through the path conversion.
    std::string target = dir.file("a/b/caf\xC3\xA9.json");
    ASSERT_TRUE(core::write_file_atomic(target, "first"));
    // The explicit length of 12 counts 6 letters, the zero byte and 5 more letters; without it the
    // string would end at the zero byte.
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
    // A folder exists but has no bytes to read, so the error must carry a message and must not
    // claim that the path is missing.
    auto folder = core::read_file(core::path_to_utf8(dir.path));
    ASSERT_FALSE(folder);
    EXPECT_FALSE(folder.error().missing);
    EXPECT_FALSE(folder.error().message.empty());
}

TEST(ReadFile, a_file_past_its_limit_is_refused_unread_and_kept) {
    TempDir dir;
    // One size serves every case because 200 MiB is above the 1024 byte, 1 MiB and 64 MiB limits
    // alike.
    const std::size_t kHuge = 200u * 1024 * 1024;  // sparse: nothing is written to the disk
    // Writes a single brace and then stretches the file to kHuge, creating the parent folders
    // first because the loaders expect their files in subfolders.
    auto huge = [&](const std::string& name) {
        std::string path = dir.file(name);
        fs::create_directories(core::path_from_utf8(path).parent_path());
        std::ofstream(core::path_from_utf8(path), std::ios::binary) << "{";
        fs::resize_file(core::path_from_utf8(path), kHuge);
        return path;
    };
    auto small = core::read_file(huge("plain.bin"), 1024);
    ASSERT_FALSE(small);
    EXPECT_TRUE(small.error().too_large);
    EXPECT_EQ(small.error().message, "it is larger than 1024 bytes");

    struct Case {
        const char* name;
        std::string path;
        std::function<std::optional<std::string>()> load;  // the message the user gets
        const char* limit;
    };
    std::string settings = dir.file("settings");
    std::string project = dir.file("project");
    // Building this array creates the three files through huge(); the load lambdas run later, in
    // the loop, when the files are in place.
    const Case cases[] = {
        {"config.toml", huge("settings/config.toml"), [&] { return core::load_config(settings).problem; }, "1 MiB"},
        {"spaces.toml", huge("settings/spaces.toml"), [&] { return core::read_spaces(settings).problem; }, "1 MiB"},
        {"workspace.json", huge("project/.tessaloo/workspace.json"),
         [&] {
             auto load = core::load_workspace(project);
             // A workspace that was refused must also report that saving is blocked, besides
             // giving a message.
             EXPECT_TRUE(load.save_blocked);
             return load.message;
         },
         "64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        // Stderr is captured just around the load, and the capture ends before the first ASSERT,
        // which could return from the test and leave it open.
        std::optional<std::string> message = c.load();
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(message);
        EXPECT_NE(message->find(std::string("larger than ") + c.limit), std::string::npos) << *message;
        // An unchanged size shows that the loader neither truncated nor replaced the file it
        // refused.
        EXPECT_EQ(fs::file_size(core::path_from_utf8(c.path)), kHuge);
    }
}

TEST(WriteFileAtomic, a_save_removes_the_stale_temporaries_of_its_own_file_only) {
    TempDir dir;
    const std::string target = dir.file("tasks.json");
    ASSERT_TRUE(core::write_file_atomic(target, "before"));
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    struct Left {
        std::string name;
        bool old;
        bool removed;  // by the next save of tasks.json
    };
    // A leftover goes only if it is old and its name is exactly the target's name, ".tmp-" and
    // sixteen hex digits. The near misses have a "g" as last digit, a seventeenth digit, or a word
    // in place of the digits.
    const Left left[] = {
        {"tasks.json.tmp-0123456789abcdef", true, true},    // a save killed before its rename
        {"tasks.json.tmp-fedcba9876543210", false, false},  // another save's, under way
        {"other.json.tmp-0123456789abcdef", true, false},   // another file's
        {"tasks.json.tmp-0123456789abcdeg", true, false},   // not a name the writer makes
        {"tasks.json.tmp-0123456789abcdef0", true, false},
        {"tasks.json.tmp-notes", true, false},
    };
    for (const Left& l : left) {
        std::ofstream(dir.path / l.name, std::ios::binary) << "half a save";
        // Rows not marked old keep the time of their creation, as the temporary of a save still
        // running would.
        if (l.old) fs::last_write_time(dir.path / l.name, long_ago);
    }
    ASSERT_TRUE(core::write_file_atomic(target, "after"));
    for (const Left& l : left) EXPECT_EQ(fs::exists(dir.path / l.name), !l.removed) << l.name;
    EXPECT_EQ(core::read_file(target).value_or(""), "after");
}

// A secret's save goes through a private folder beside it holding the file
// under its own name; the next save removes what killed saves left there
// and beside it, however fresh, and leaves nothing of its own behind.
TEST(WriteFileAtomic, a_secret_save_leaves_nothing_and_removes_what_killed_saves_left) {
    TempDir dir;
    const std::string target = dir.file(".env");
    const struct {
        std::string name;
        bool folder;
        bool removed;
    } left[] = {
        {".env.tmp-0123456789abcdef", true, true},    // a killed save of a secret
        {".env.tmp-fedcba9876543210", false, true},   // a killed save of the usual kind
        {".env.tmp-notes", false, false},             // not a name the writer makes
        {"other.tmp-0123456789abcdef", true, false},  // another file's
    };
    for (const auto& l : left) {
        // A folder row imitates a secret save stopped midway: the half-written file lies inside
        // the temporary folder under the target's own name.
        if (l.folder) {
            fs::create_directory(dir.path / l.name);
            std::ofstream(dir.path / l.name / (l.name.starts_with(".env") ? ".env" : "other"), std::ios::binary)
                << "DATABASE_URL=half";
        } else {
            std::ofstream(dir.path / l.name, std::ios::binary) << "DATABASE_URL=half";
        }
    }
    ASSERT_TRUE(core::write_file_atomic(target, "DATABASE_URL=x\n", core::NewFileAccess::secret));
    EXPECT_EQ(core::read_file(target).value_or(""), "DATABASE_URL=x\n");
    for (const auto& l : left) EXPECT_EQ(fs::exists(dir.path / l.name), !l.removed) << l.name;
    // Counts direct children only. Three are expected: .env itself, .env.tmp-notes and the folder
    // belonging to the other file.
    const auto entries = [&] { return std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()); };
    EXPECT_EQ(entries(), 3) << "the save left a temporary of its own";

    // Saved again over the present file: nothing is left either.
    ASSERT_TRUE(core::write_file_atomic(target, "DATABASE_URL=y\n", core::NewFileAccess::secret));
    EXPECT_EQ(core::read_file(target).value_or(""), "DATABASE_URL=y\n");
    EXPECT_EQ(entries(), 3);
}
