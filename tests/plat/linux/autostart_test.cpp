#include "plat/autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../env_fixture.h"
#include "core/file.h"
#include "plat/paths.h"

namespace {

TEST(AutostartLinux, AnEntryStartsTheProgramInZenModeAndGoesAgain) {
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / "tessaloo-autostart-test";
    fs::remove_all(base);
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", base.string());
    EXPECT_FALSE(plat::autostart_enabled());
    plat::set_autostart(true);
    EXPECT_TRUE(plat::autostart_enabled());
    auto text = core::read_file((base / "autostart/tessaloo.desktop").string());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\nExec=\"" + plat::program_path() + "\" zen\n"), std::string::npos) << *text;
    plat::set_autostart(false);
    EXPECT_FALSE(plat::autostart_enabled());
    plat::set_autostart(false);  // removing what is not there changes nothing
    EXPECT_FALSE(plat::autostart_enabled());
    fs::remove_all(base);
}

}  // namespace
