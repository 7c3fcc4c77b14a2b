#pragma once
// What a new terminal pane starts: the shell program, its arguments and the
// environment it is given, worked out from the shell setting and the App's
// state before the pseudo-console opens.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/pty.h"

namespace app {

// Where the GUI's relay for hook and note calls listens; panes hear of it
// only while it runs.
struct PaneRelayInfo {
    std::uint16_t hook_port = 0;
    std::uint16_t note_port = 0;
    std::string token;
};

struct PaneLaunchInputs {
    std::optional<std::string> shell_setting;  // config.toml's `shell`; nothing is the own shell
    std::string gui_program_path;              // the running tessaloo program
    std::uint32_t gui_process_id = 0;
    std::uint64_t terminal_id = 0;
    std::string path_value;                                       // PATH for the pane's programs
    std::vector<std::pair<std::string, std::string>> extra_env;  // e.g. DATABASE_URL
    std::optional<PaneRelayInfo> relay;
    std::optional<std::string> folder;  // an existing folder, or nothing for ours
};

// The id a pane's programs know it by: the GUI's process id in lower-case
// hexadecimal (the name of its Zen pipe), "-", the terminal id in decimal.
std::string terminal_id_text(std::uint32_t gui_process_id, std::uint64_t terminal_id);

// The launch request for the pane. The error is the fatal one when the own
// shell is wanted but the GUI's own path is unknown.
std::expected<plat::PaneLaunch, std::string> pane_launch(const PaneLaunchInputs& inputs);

// PowerShell's prompt: reports the folder (OSC 9;9) and marks the prompt (OSC 133;A).
extern const char* const kPowerShellPrompt;
// bash's PROMPT_COMMAND, doing the same.
extern const char* const kBashPromptCommand;

}  // namespace app
