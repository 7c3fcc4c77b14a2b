// The folders the tests work in: each is new and its own, so that two runs
// of the same tests at once (or two folders in one test) never meet.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/project_fixture.h"
#include "tests/core/settings_fixture.h"

TEST(TestFolders, two_of_one_test_are_distinct_and_keep_their_files) {
    ProjectFolder first_project;
    first_project.write("tasks.json", "{}");
    ProjectFolder second_project;
    SettingsFolder first_settings;
    first_settings.write("config.toml", "# mine\n");
    SettingsFolder second_settings;

    EXPECT_NE(first_project.dir(), second_project.dir());
    EXPECT_NE(first_settings.dir(), second_settings.dir());
    EXPECT_EQ(first_project.read("tasks.json"), "{}");
    EXPECT_FALSE(second_project.exists("tasks.json"));
    EXPECT_EQ(first_settings.read("config.toml"), "# mine\n");
    EXPECT_TRUE(std::filesystem::is_empty(core::path_from_utf8(second_settings.dir())));
}

TEST(TestFolders, a_folder_is_made_new_and_under_the_temporary_folder) {
    const std::filesystem::path one = make_unique_temp_folder("tessaloo-unique");
    const std::filesystem::path two = make_unique_temp_folder("tessaloo-unique");
    EXPECT_NE(one, two);
    // The temporary folder may be named with a separator at its end.
    EXPECT_EQ((one.parent_path() / "").lexically_normal(),
              (std::filesystem::temp_directory_path() / "").lexically_normal());
    EXPECT_TRUE(std::filesystem::is_directory(one) && std::filesystem::is_empty(one));
    std::filesystem::remove(one);
    std::filesystem::remove(two);
}
