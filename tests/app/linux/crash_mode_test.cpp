/*
 * Writes a crash log into a settings folder that write_crash_log has to create, then compares
 * modes exactly: 0700 for the folder, 0600 for the log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/crash.h"
#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

TEST(CrashLogMode, a_new_settings_folder_and_log_are_the_users_alone) {
    fs::path dir = make_unique_temp_folder("tessaloo-crash-mode") / "settings";
    app::write_crash_log(core::path_to_utf8(dir), {"a.cpp", 1, 2, "boom"});
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir / "crash.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir.parent_path());
}
