/*
 * Turns a shell setting into a launch request without starting anything. pane_launch asks
 * shell_kind whether the own shell is meant; that one gets a flag and a path next to the GUI,
 * while PowerShell and bash get prompts that report their folder. The environment is then built in
 * a fixed order, and a missing GUI path ends the work with an error instead of a request.
 */
#include "app/panes/panelaunch.h"

#include <cstdio>

#include "app/panes/shellkind.h"

namespace app {

const char* const kPowerShellPrompt =
    "function global:prompt { $e=[string][char]27; $q=[string][char]34; "
    "$e+']9;9;'+$q+$PWD.ProviderPath+$q+$e+'\\'+$e+']133;A'+[string][char]7+'   ' }";

const char* const kBashPromptCommand =
    "printf '\\033]9;9;\"%s\"\\007' \"$(pwd -W 2>/dev/null || pwd)\"; PS1='\\[\\e]133;A\\a\\]   '";

std::string terminal_id_text(std::uint32_t gui_process_id, std::uint64_t terminal_id) {
    char hex[16];
    // 32 bits give at most eight hexadecimal digits, so sixteen bytes leave room for the
    // terminator. Process 6844 with terminal 3 gives "1abc-3".
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(gui_process_id));
    return std::string(hex) + "-" + std::to_string(terminal_id);
}

std::expected<plat::PaneLaunch, std::string> pane_launch(const PaneLaunchInputs& inputs) {
    plat::PaneLaunch launch;
    std::string shell = inputs.shell_setting.value_or("tessaloo-shell.exe");
    launch.program = shell;
    std::vector<std::pair<std::string, std::string>> env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};

    if (shell_kind(inputs.shell_setting) != ShellKind::OwnShell) {
        if (shell.find("powershell") != std::string::npos || shell.find("pwsh") != std::string::npos) {
            launch.args = {"-NoLogo", "-NoExit", "-Command", kPowerShellPrompt};
        } else if (shell.find("bash") != std::string::npos) {
            env.emplace_back("PROMPT_COMMAND", kBashPromptCommand);
        }
    } else {
        launch.args = {"--tessaloo"};
        // Only these bare names are resolved; an own shell set in another way is started as
        // written.
        if (shell == "tessaloo-shell.exe" || shell == "tessaloo-shell") {
            // The own shell sits beside the GUI, named like it: tessaloo_shell(.exe).
            const std::string& gui = inputs.gui_program_path;
            if (gui.empty()) return std::unexpected(std::string("locate tessaloo executable"));
            auto slash = gui.find_last_of("/\\");
            // The slash stays with the folder, so C:\apps\tessaloo.exe leads to
            // C:\apps\tessaloo_shell.exe; a bare tessaloo leads to tessaloo_shell.
            std::string folder = slash == std::string::npos ? std::string() : gui.substr(0, slash + 1);
            bool exe = gui.size() >= 4 && (gui.ends_with(".exe") || gui.ends_with(".EXE"));
            launch.program = folder + "tessaloo_shell" + (exe ? ".exe" : "");
        }
    }

    env.insert(env.end(), inputs.extra_env.begin(), inputs.extra_env.end());
    env.emplace_back("TESSALOO_TERM_ID", terminal_id_text(inputs.gui_process_id, inputs.terminal_id));
    env.emplace_back("CLAUDE_CODE_DISABLE_ALTERNATE_SCREEN", "1");
    env.emplace_back("PATH", inputs.path_value);
    // Without a running relay none of these four variables is added.
    if (inputs.relay) {
        env.emplace_back("TESSALOO_PANE", std::to_string(inputs.terminal_id));
        env.emplace_back("TESSALOO_PORT", std::to_string(inputs.relay->hook_port));
        env.emplace_back("TESSALOO_TOKEN", inputs.relay->token);
        env.emplace_back("TESSALOO_NOTE_PORT", std::to_string(inputs.relay->note_port));
    }
    launch.env = std::move(env);
    launch.folder = inputs.folder;
    launch.cols = 80;
    launch.rows = 24;
    return launch;
}

}  // namespace app
