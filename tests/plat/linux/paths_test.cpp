#include "plat/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

TEST(LinuxPaths, bytes_match_exactly) {
    EXPECT_TRUE(plat::same_path("/home/ada/Caf\xC3\xA9", "/home/ada/Caf\xC3\xA9"));
    EXPECT_FALSE(plat::same_path("/home/ada/Caf\xC3\xA9", "/home/ada/CAF\xC3\x89"));
    EXPECT_FALSE(plat::same_path("/home/ada/shop", "/home/ada/Shop"));
}

TEST(LinuxRuntimeFolder, is_xdg_runtime_dir_else_a_folder_of_this_users_alone_under_tmp) {
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", "/");
    EXPECT_EQ(plat::user_runtime_folder(), std::string("/"));
    // A relative or missing folder is not taken.
    for (const char* unusable : {"relative/run", "/no/such/runtime/folder"}) {
        env.set("XDG_RUNTIME_DIR", std::string(unusable));
        auto folder = plat::user_runtime_folder();
        ASSERT_TRUE(folder.has_value()) << folder.error();
        EXPECT_EQ(*folder, "/tmp/tessaloo-" + std::to_string(::getuid())) << unusable;
        struct stat info {};
        ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::getuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}
