#include "plat/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"
#include "tests/plat/env_fixture.h"

TEST(Env, round_trips_utf8_and_removal) {
    ScopedEnv scope;
    scope.set("TESSALOO_TEST_VALUE", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(plat::env("TESSALOO_TEST_VALUE"), "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
    scope.set("TESSALOO_TEST_VALUE", std::nullopt);
    EXPECT_EQ(plat::env("TESSALOO_TEST_VALUE"), std::nullopt);
}

TEST(SettingsDir, tessaloo_dir_wins_as_it_stands) {
    ScopedEnv scope;
    scope.set("TESSALOO_DIR", "some/where else");
    EXPECT_EQ(plat::settings_dir(), "some/where else");
}

TEST(SettingsDir, empty_or_unset_tessaloo_dir_falls_back_to_user_folder) {
    for (std::optional<std::string> value : {std::optional<std::string>(""), std::optional<std::string>()}) {
        ScopedEnv scope;
        scope.set("TESSALOO_DIR", value);
        auto expected = core::path_from_utf8(plat::user_config_base()) / "tessaloo";
        EXPECT_EQ(core::path_from_utf8(plat::settings_dir()), expected);
    }
}

TEST(ProgramPath, names_this_test_program) {
    auto path = core::path_from_utf8(plat::program_path());
    EXPECT_TRUE(path.is_absolute());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(path.stem().string(), "plat_tests");
}

TEST(HomeDir, is_an_existing_folder) {
    auto home = core::path_from_utf8(plat::home_dir());
    EXPECT_TRUE(std::filesystem::is_directory(home)) << plat::home_dir();
}
