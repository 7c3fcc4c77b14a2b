#include "plat/seal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

TEST(LinuxSeal, another_users_key_cannot_open_and_the_key_is_private) {
    fs::path root = fs::temp_directory_path() / "tessaloo-seal-users";
    fs::remove_all(root);
    ScopedEnv env;
    env.set("TESSALOO_DIR", (root / "alice").string());
    auto sealed = plat::seal_data("alice's token", true);
    ASSERT_TRUE(sealed);

    struct stat info{};
    ASSERT_EQ(::stat((root / "alice" / "seal.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    env.set("TESSALOO_DIR", (root / "bob").string());
    ASSERT_TRUE(plat::seal_data("bob's token", true));  // bob has a key of his own
    EXPECT_FALSE(plat::seal_data(*sealed, false));

    // A key file others can read is not trusted.
    env.set("TESSALOO_DIR", (root / "alice").string());
    fs::permissions(root / "alice" / "seal.key", fs::perms::others_read, fs::perm_options::add);
    EXPECT_FALSE(plat::seal_data(*sealed, false));
    fs::remove_all(root);
}
