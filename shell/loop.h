#pragma once
// The interactive loop: prompt, edit a line, run it, until exit or the end
// of input. It owns the console modes and keeps Ctrl+C from ending the shell.

#include <cstdint>
#include <expected>
#include <string>

#include "shell/state.h"

namespace shell {

// The last status when the loop ends, or the system's error when the
// console cannot be set up or read.
std::expected<std::int32_t, std::string> shell_loop(ShellState& state, bool pane_mode);

}  // namespace shell
