#pragma once
// Running one line: history, parsing, joiners, expansion of the words just
// before each pipeline runs, the shell-state built-ins, a folder typed alone,
// and everything else through run_program.

#include <optional>
#include <string>
#include <string_view>

#include "shell/glob.h"
#include "shell/parse.h"
#include "shell/state.h"

namespace shell {

// Runs `line` to completion; the outcome is in state.last_status and
// state.exit_requested. `inherit_stdin` lets the line's first program read
// the shell's own standard input.
void execute_line(ShellState& state, std::string_view line, bool inherit_stdin);

// Records a line in the history (non-blank, not equal to the last entry).
void record_history(ShellState& state, std::string_view line);

GlobText expand_word(const ShellState& state, const Word& word);
std::optional<std::string> lookup_variable(const ShellState& state, std::string_view name);

}  // namespace shell
