// The pack's run modes and its restart command on Windows, with the
// registry for real and the step's programs recorded.
#include <gtest/gtest.h>

#include "plat/paths.h"
#include "plat/runonce.h"
#include "space/linux/adminstep.h"

TEST(PackModesWindows, the_modes_give_the_steps_exit_code_and_continue_starts_the_window) {
    std::vector<std::vector<std::string>> calls;
    // What the recorded program answers. No value plays a program that gave no exit code.
    std::optional<int> shutdown_exit = 0;
    pack::EnableSystem system;
    // Records the program and its arguments as one list and runs nothing, so the test machine
    // isn't restarted.
    system.run = [&](const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        calls.push_back(call);
        return shutdown_exit;
    };
    system.system_program = [](std::string_view name) { return std::string(name); };
    const auto quiet = [](std::string_view) {};
    using Args = std::vector<std::string>;
    // Bad or failing arguments end in 10, the code the set-up turns into its message about Virtual
    // Machine Platform, and no program has run by then.
    EXPECT_EQ(pack::run_pack_mode(Args{"t", "--pack-enable", "--vmp", "off", "--fail"}, system, quiet), 10);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pack::run_pack_mode(Args{"t", "--pack-enable", "--vmp", "sideways"}, system, quiet), 10);
    // No value means that the program doesn't end here but goes on to its window.
    EXPECT_EQ(pack::run_pack_mode(Args{"t", "--pack-continue"}, system, quiet), std::nullopt);

    EXPECT_EQ(pack::run_pack_mode(Args{"t", "--pack-firmware-restart"}, system, quiet), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Args{"shutdown.exe", "/r", "/fw", "/t", "0"}));
    shutdown_exit = 1190;
    // The exit code of shutdown.exe isn't passed on: 1190 and no code at all both become 1.
    EXPECT_EQ(pack::run_pack_mode(Args{"t", "--pack-firmware-restart"}, system, quiet), 1);
    shutdown_exit = std::nullopt;
    EXPECT_EQ(pack::run_pack_mode(Args{"t", "--pack-firmware-restart"}, system, quiet), 1);
}

TEST(PackModesWindows, the_restart_command_is_stored_in_run_once_and_removed_again) {
    // This writes the user's real RunOnce entry, so the call with false below is also the test's
    // clean-up.
    ASSERT_TRUE(pack::set_continue_after_restart(true));
    EXPECT_EQ(plat::runonce_command(), pack::continue_command(plat::program_path()));
    ASSERT_TRUE(pack::set_continue_after_restart(false));
    EXPECT_EQ(plat::runonce_command(), std::nullopt);
    EXPECT_TRUE(pack::set_continue_after_restart(false));  // removing a missing one is no failure
}
