#include "plat/paths.h"

#include <gtest/gtest.h>

#include "tests/plat/env_fixture.h"

TEST(WindowsConfigBase, is_appdata_or_current_folder) {
    ScopedEnv scope;
    scope.set("TESSALOO_DIR", std::nullopt);
    scope.set("APPDATA", "C:\\Users\\t\xC3\xA9ster\\AppData\\Roaming");
    EXPECT_EQ(plat::settings_dir(), "C:\\Users\\t\xC3\xA9ster\\AppData\\Roaming\\tessaloo");
    scope.set("APPDATA", std::nullopt);
    EXPECT_EQ(plat::settings_dir(), ".\\tessaloo");
}

TEST(WindowsHomeDir, is_userprofile) {
    ScopedEnv scope;
    scope.set("USERPROFILE", "C:\\Users\\someone");
    EXPECT_EQ(plat::home_dir(), "C:\\Users\\someone");
}

TEST(WindowsFileNames, letters_match_in_either_case_and_nothing_else_does) {
    EXPECT_TRUE(plat::same_file_name("C--Users-Ada", "c--users-ada"));
    EXPECT_FALSE(plat::same_file_name("C--Users-Ada", "C--Users-Ada2"));
    EXPECT_FALSE(plat::same_file_name("a-b", "a_b"));
    EXPECT_FALSE(plat::same_file_name("\xC3\xA9", "\xC3\x89")) << "only A to Z fold";
    EXPECT_TRUE(plat::file_name_starts_with("C--Users-Ada-shop--tessaloo-1", "c--users-ada-SHOP"));
    EXPECT_FALSE(plat::file_name_starts_with("C--Users", "C--Users-Ada"));
}

// Paths compare as the file system names folders: every letter in either case.
TEST(WindowsPaths, every_letter_matches_in_either_case_as_the_file_system_has_it) {
    EXPECT_TRUE(plat::same_path("C:\\Projects\\Caf\xC3\xA9", "c:\\PROJECTS\\CAF\xC3\x89"));
    EXPECT_TRUE(plat::same_path("D:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82", "d:\\\xD0\xBF\xD0\xA0\xD0\x9E\xD0\x95\xD0\x9A\xD0\xA2"));  // Проект, пРОЕКТ
    EXPECT_FALSE(plat::same_path("C:\\Projects\\Caf\xC3\xA9", "C:\\Projects\\Cafe"));
    EXPECT_FALSE(plat::same_path("C:\\a", "C:\\a\\"));
}
