// Saves on Windows never go through a link or junction where the program
// keeps its own files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file.h"
#include "core/path.h"
#include "plat/fileio.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

TEST(WriteFileAtomicOnWindows, a_new_file_never_takes_over_an_existing_name) {
    fs::path root = make_unique_temp_folder("tessaloo-taken-win");
    std::ofstream(root / "taken") << "user's own";
    EXPECT_FALSE(plat::write_new_file(root / "taken", "payload", fs::perms::owner_all));
    {
        std::ifstream in(root / "taken");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "user's own");
    }
    EXPECT_TRUE(plat::write_new_file(root / "fresh", "payload", fs::perms::owner_all));
    std::ifstream fresh(root / "fresh");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fresh), std::istreambuf_iterator<char>()), "payload");
    fresh.close();
    fs::remove_all(root);
}

TEST(WriteFileAtomicOnWindows, a_linked_project_folder_is_refused) {
    fs::path root = make_unique_temp_folder("tessaloo-links-win");
    fs::create_directories(root / "project");
    fs::create_directories(root / "home");
    std::error_code ec;
    fs::create_directory_symlink(root / "home", root / "project" / ".tessaloo", ec);
    if (ec) {
        fs::remove_all(root);
        GTEST_SKIP() << "this system makes no folder links here: " << ec.message();
    }
    auto saved = core::write_file_atomic(core::path_to_utf8(root / "project" / ".tessaloo" / "workspace.json"), "{}");
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("is a link"), std::string::npos) << saved.error();
    EXPECT_TRUE(fs::is_empty(root / "home"));
    fs::remove(root / "project" / ".tessaloo", ec);
    fs::remove_all(root, ec);
}
