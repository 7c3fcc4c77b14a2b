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
