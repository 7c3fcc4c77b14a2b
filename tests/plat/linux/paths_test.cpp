#include "plat/paths.h"

#include <gtest/gtest.h>

#include "tests/plat/env_fixture.h"

TEST(LinuxConfigBase, follows_xdg_config_home_rules) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/conf", "/srv/conf"},
        {"", "/home/tester/.config"},
        {"relative/conf", "/home/tester/.config"},  // relative values are ignored
        {std::nullopt, "/home/tester/.config"},
    };
    for (const Case& c : cases) {
        ScopedEnv scope;
        scope.set("HOME", "/home/tester");
        scope.set("XDG_CONFIG_HOME", c.xdg);
        scope.set("TESSALOO_DIR", std::nullopt);
        EXPECT_EQ(plat::user_config_base(), c.expected) << c.xdg.value_or("(unset)");
        EXPECT_EQ(plat::settings_dir(), c.expected + "/tessaloo");
    }
}

TEST(LinuxHomeDir, falls_back_to_password_entry_without_home) {
    ScopedEnv scope;
    scope.set("HOME", std::nullopt);
    EXPECT_FALSE(plat::home_dir().empty());
}

TEST(LinuxFileNames, bytes_match_exactly) {
    EXPECT_TRUE(plat::same_file_name("-home-ada", "-home-ada"));
    EXPECT_FALSE(plat::same_file_name("-home-Ada", "-home-ada"));
    EXPECT_TRUE(plat::file_name_starts_with("-home-ada-shop-1", "-home-ada-shop"));
    EXPECT_FALSE(plat::file_name_starts_with("-home-Ada-shop-1", "-home-ada-shop"));
}
