#include "space/pg/folders.h"

#include <gtest/gtest.h>

#include "core/path.h"
#include "tests/plat/env_fixture.h"

TEST(PostgresFoldersLinux, names_keep_their_case_as_linux_does) {
    EXPECT_NE(pg::data_folder_name(0, "/work/Shop"), pg::data_folder_name(0, "/work/shop"));
    EXPECT_TRUE(pg::data_folder_name(0, "/work/Shop").starts_with("shop-"));
}

TEST(PostgresFoldersLinux, without_xdg_data_home_the_root_is_under_local_share) {
    ScopedEnv env;
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", "/tmp/some-home");
    EXPECT_EQ(pg::postgres_root(), "/tmp/some-home/.local/share/tessaloo/services");
    env.set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(pg::postgres_root(), "/tmp/some-home/.local/share/tessaloo/services");
}
