#pragma once
// The built-in commands. The shell-state ones (cd, exit, clear, cls,
// history, set, export, unset) run inside the shell; the stand-alone ones
// (echo, pwd, help, ls, dir, cat, type, which, true, false) run as a process
// of the shell's own program, so they join pipes and redirections.

#include <string>
#include <string_view>
#include <vector>

#include "shell/state.h"

namespace shell {

extern const std::string_view help_text;

// Makes `target` the current folder and remembers the folder left.
std::expected<void, Failure> change_dir(ShellState& state, std::string target);

// Runs a shell-state built-in (`name` lowered) with its arguments.
StepResult run_state_builtin(ShellState& state, std::string_view name, const std::vector<std::string>& args);

// `--builtin NAME ARGS...`: the exit status of the stand-alone built-in.
int run_standalone_builtin(std::string_view name, const std::vector<std::string>& args);

// The lines of `set` without arguments, in key order.
std::string list_variables(const ShellState& state);

}  // namespace shell
