#pragma once
// The built-in commands. The shell-state ones (cd, exit, clear, cls,
// history, set, export, unset) run inside the shell; so do the stand-alone
// ones (echo, pwd, help, ls, dir, cat, type, which, true, false), on the
// streams of their pipeline stage, so that they join pipes and redirections
// like programs and take arguments of any length, and stop on Ctrl+C as a
// program would. `--builtin NAME` runs one alone in a process of the shell's
// own program, as the shell does for cat or type reading its own input.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/launch.h"
#include "shell/state.h"

namespace shell {

extern const std::string_view help_text;

// Makes `target` the current folder and remembers the folder left.
std::expected<void, Failure> change_dir(ShellState& state, std::string target);

// Runs a shell-state built-in (`name` lowered) with its arguments.
StepResult run_state_builtin(ShellState& state, std::string_view name, const std::vector<std::string>& args);

// One stream of a stand-alone built-in: a stream of its pipeline stage (a
// pipe end or a file, which the built-in only uses), else the shell's own.
struct BuiltinStream {
    plat::StdStream shell = plat::StdStream::Output;
    const plat::Stream* stage = nullptr;
};
struct BuiltinStreams {
    BuiltinStream input{plat::StdStream::Input};
    BuiltinStream output{plat::StdStream::Output};
    BuiltinStream error{plat::StdStream::Error};
};

// The exit status of the stand-alone built-in `name` (lowered) run inside
// the shell on `streams`; `which` looks names up in `search_path`.
int run_standalone_builtin(std::string_view name, const std::vector<std::string>& args,
                           const BuiltinStreams& streams, const std::optional<std::string>& search_path);

// `--builtin NAME ARGS...`: the same on this process's own streams and PATH.
int run_standalone_builtin(std::string_view name, const std::vector<std::string>& args);

// The lines of `set` without arguments, in key order.
std::string list_variables(const ShellState& state);

}  // namespace shell
