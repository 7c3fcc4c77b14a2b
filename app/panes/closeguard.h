#pragma once
// Closing a pane ends whatever runs in it. While a program other than the
// pane's shell runs there (an editor with unsaved changes, a build), closing
// the pane or quitting asks first; at the shell's prompt it stays instant.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/pty.h"
#include "term/terminal.h"

namespace app {

struct Pane;

inline constexpr std::string_view close_pane_title = "Close pane";
inline constexpr std::string_view close_space_title = "Close space";

// The program that closing the pane would end, none at the shell's prompt.
// Where the system's own shell marks its prompts the marks tell whether a
// command runs (named by the shell's newest child); elsewhere any program
// that has the terminal instead of the shell counts.
std::optional<std::string> running_program(const term::Terminal& grid, const plat::PaneActivity& activity);

// "Close this pane? PROGRAM is still running."
std::string close_pane_question(std::string_view program);
// "Quit tessaloo? vim and htop are still running." (each name once).
std::string quit_question(const std::vector<std::string>& programs);
// "Close this space? vim is still running." (each name once).
std::string close_space_question(const std::vector<std::string>& programs);

// Asks before closing pane `index` while a program runs in it. True when the
// pane may close: nothing runs there, or the user chose Close.
bool confirm_close_pane(const std::vector<Pane>& panes, std::size_t index);
// Asks once before closing the space `space` while programs run in its
// panes. True when the space may close.
bool confirm_close_space(const std::vector<Pane>& panes, std::uint64_t space);
// Asks once before quitting while programs run in panes that are not
// closing. True when the program may quit.
bool confirm_quit(const std::vector<Pane>& panes);

}  // namespace app
