// The pack's run modes where there is no pack: a message and exit code 1,
// nothing run and no window.
#include <gtest/gtest.h>

#include "space/linux/adminstep.h"

// The first mode carries further arguments, which must not change the answer.
TEST(PackModes, each_says_the_pack_is_windows_only_and_exits_1) {
    const std::vector<std::vector<std::string>> modes{
        {"tessaloo", "--pack-enable", "--vmp", "off", "--fail"},
        {"tessaloo", "--pack-firmware-restart"},
        {"tessaloo", "--pack-continue"},
    };
    for (const auto& args : modes) {
        int runs = 0;
        pack::EnableSystem system;
        // Reports success if it is ever called, so the exit code 1 can't come from a failed
        // command.
        system.run = [&](const std::string&, const std::vector<std::string>&) {
            ++runs;
            return std::optional<int>(0);
        };
        system.system_program = [](std::string_view name) { return std::string(name); };
        std::string said;
        EXPECT_EQ(pack::run_pack_mode(args, system, [&](std::string_view text) { said += text; }), 1) << args[1];
        EXPECT_EQ(said, "The Linux pack is only available on Windows.");
        EXPECT_EQ(runs, 0);
    }
    // An empty result, unlike an exit code, tells the caller that the arguments name no pack mode.
    EXPECT_EQ(pack::run_pack_mode(std::vector<std::string>{"tessaloo", "--other"}), std::nullopt);
    // Continuing after a restart can't be set up here, but turning it off succeeds.
    EXPECT_FALSE(pack::set_continue_after_restart(true));
    EXPECT_TRUE(pack::set_continue_after_restart(false));
}
