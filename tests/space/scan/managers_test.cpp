/*
 * Checks the lookup from a manager's name to its lock file and the one that goes from a folder's
 * lock files back to a manager. The folder tests each start from a new temporary directory, create
 * entries under the names of lock files and compare the manager returned for that directory.
 */
#include "space/scan/managers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "tests/app/tempdir.h"

namespace {

void put(const TempDir& dir, const std::string& relative, const std::string& text = "") {
    auto path = dir.path / core::path_from_utf8(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(LockFileFor, names_each_managers_file_and_falls_back_to_requirements) {
    // Names match with their case: "Poetry" gives poetry.lock, while "poetry" is unknown and falls
    // to requirements.txt, as the empty name does.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"uv", "uv.lock"},          {"bun", "bun.lock"},         {"npm", "package-lock.json"},
        {"pnpm", "pnpm-lock.yaml"}, {"yarn", "yarn.lock"},       {"Poetry", "poetry.lock"},
        {"Pipenv", "Pipfile"},      {"pip", "requirements.txt"}, {"PDM", "requirements.txt"},
        {"poetry", "requirements.txt"}, {"", "requirements.txt"},
    };
    for (const auto& [manager, file] : cases) EXPECT_EQ(scan::lock_file_for(manager), file) << manager;
}

TEST(ManagerFromLockFiles, the_first_lock_file_in_order_wins) {
    struct Case {
        std::initializer_list<const char*> files;
        std::optional<std::string> manager;
    };
    // The order in which a row creates its files plays no part: the third row writes
    // package-lock.json first and still expects yarn. Together the rows put pnpm before yarn, and
    // both yarn and bun before npm. Python's files name no manager here.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"package-lock.json"}, "npm"},
        {{"package-lock.json", "yarn.lock"}, "yarn"},
        {{"yarn.lock", "pnpm-lock.yaml", "package-lock.json"}, "pnpm"},
        {{"bun.lock", "package-lock.json"}, "bun"},
        {{"bun.lockb"}, "bun"},
        {{"uv.lock", "Pipfile"}, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* file : c.files) put(dir, file);
        std::string listed;
        for (const char* file : c.files) listed += std::string(file) + " ";
        EXPECT_EQ(scan::manager_from_lock_files(dir.text()), c.manager) << listed;
    }
}

TEST(ManagerFromLockFiles, any_kind_of_entry_counts_and_a_missing_folder_has_none) {
    TempDir dir;
    // A directory under the lock file's name is enough, so the lookup must not ask for a regular
    // file.
    std::filesystem::create_directories(dir.path / "yarn.lock");
    EXPECT_EQ(scan::manager_from_lock_files(dir.text()), "yarn");
    EXPECT_EQ(scan::manager_from_lock_files(dir.file("no-such-folder")), std::nullopt);
}

TEST(ManagerFromLockFiles, a_link_that_leads_nowhere_still_counts) {
    TempDir dir;
    std::error_code ec;
    // The target is never created, so a check that follows the link would find nothing.
    std::filesystem::create_symlink(dir.path / "gone", dir.path / "pnpm-lock.yaml", ec);
    if (ec) GTEST_SKIP() << "this system makes no links here: " << ec.message();
    EXPECT_EQ(scan::manager_from_lock_files(dir.text()), "pnpm");
}
