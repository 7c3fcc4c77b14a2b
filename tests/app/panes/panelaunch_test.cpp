/*
 * Checks how the inputs of a pane become a launch: the program, its arguments, the environment and
 * the starting size. The tests fill the inputs through one helper, vary the shell or single
 * fields, and call pane_launch, which gives back either a launch or an error text.
 */
#include "app/panes/panelaunch.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The map drops the order of the variables and shows a repeated name only once, so the tests check
// neither.
std::map<std::string, std::string> env_of(const plat::PaneLaunch& launch) {
    return {launch.env.begin(), launch.env.end()};
}

app::PaneLaunchInputs inputs(std::optional<std::string> shell) {
    app::PaneLaunchInputs in;
    in.shell_setting = std::move(shell);
    in.gui_program_path = "C:\\Apps\\tessaloo\\tessaloo.exe";
    // Process id and terminal id together make TESSALOO_TERM_ID: 0x1a2c and 3 become "1a2c-3",
    // without the 0x.
    in.gui_process_id = 0x1a2c;
    in.terminal_id = 3;
    in.path_value = "C:\\bin";
    return in;
}

}  // namespace

TEST(PaneLaunch, own_shell_starts_beside_the_gui_in_pane_mode) {
    auto launch = app::pane_launch(inputs("tessaloo-shell"));
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->program, "C:\\Apps\\tessaloo\\tessaloo_shell.exe");
    EXPECT_EQ(launch->args, std::vector<std::string>{"--tessaloo"});
    auto env = env_of(*launch);
    EXPECT_EQ(env["TERM"], "xterm-256color");
    EXPECT_EQ(env["COLORTERM"], "truecolor");
    EXPECT_EQ(env["TESSALOO_TERM_ID"], "1a2c-3");  // the Zen pipe is named by the hexadecimal part
    EXPECT_EQ(env["CLAUDE_CODE_DISABLE_ALTERNATE_SCREEN"], "1");
    EXPECT_EQ(env["PATH"], "C:\\bin");
    EXPECT_EQ(env.count("TESSALOO_TOKEN"), 0u);  // no relay, no relay variables
    EXPECT_EQ(launch->cols, 80u);
    EXPECT_EQ(launch->rows, 24u);

    // A missing shell setting selects the own shell too. Its file name follows the GUI's path: no
    // .exe there, none here.
    auto linux_gui = inputs(std::nullopt);
    linux_gui.gui_program_path = "/opt/tessaloo/tessaloo";
    EXPECT_EQ(app::pane_launch(linux_gui)->program, "/opt/tessaloo/tessaloo_shell");
    // The own shell is looked up beside the GUI, so an empty GUI path leaves no folder to start
    // from and the call returns an error.
    linux_gui.gui_program_path.clear();
    EXPECT_EQ(app::pane_launch(linux_gui).error(), "locate tessaloo executable");
}

TEST(PaneLaunch, other_shells_get_their_prompt_integration) {
    auto ps = app::pane_launch(inputs("C:\\Program Files\\PowerShell\\7\\pwsh.exe"));
    ASSERT_TRUE(ps);
    ASSERT_EQ(ps->args.size(), 4u);
    EXPECT_EQ(ps->args[2], "-Command");
    EXPECT_EQ(std::string(ps->args[3]).size(), 144u);
    auto bash = app::pane_launch(inputs("C:\\Program Files\\Git\\bin\\bash.exe"));
    EXPECT_TRUE(bash->args.empty());
    EXPECT_EQ(env_of(*bash)["PROMPT_COMMAND"],
              "printf '\\033]9;9;\"%s\"\\007' \"$(pwd -W 2>/dev/null || pwd)\"; PS1='\\[\\e]133;A\\a\\]   '");
    auto cmd = app::pane_launch(inputs("C:\\Windows\\System32\\cmd.exe"));
    EXPECT_TRUE(cmd->args.empty());
    EXPECT_EQ(env_of(*cmd).count("PROMPT_COMMAND"), 0u);
}

TEST(PaneLaunch, relay_variables_follow_a_running_relay) {
    auto in = inputs(std::nullopt);
    // The order of the ports matters: 4100 ends up in TESSALOO_PORT and 4101 in
    // TESSALOO_NOTE_PORT. The pane number 3 comes from the helper's terminal_id.
    in.relay = app::PaneRelayInfo{4100, 4101, "secret-token"};
    in.extra_env = {{"DATABASE_URL", "postgres://localhost/app"}};
    auto launch = app::pane_launch(in);
    ASSERT_TRUE(launch);
    auto env = env_of(*launch);
    EXPECT_EQ(env["TESSALOO_PANE"], "3");
    EXPECT_EQ(env["TESSALOO_PORT"], "4100");
    EXPECT_EQ(env["TESSALOO_NOTE_PORT"], "4101");
    EXPECT_EQ(env["TESSALOO_TOKEN"], "secret-token");
    EXPECT_EQ(env["DATABASE_URL"], "postgres://localhost/app");
}
