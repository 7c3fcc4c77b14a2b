#pragma once
// What a command name stands for: the shell's name tables and the program
// lookup on the search path, shared by execution, which, completion and
// colouring so that what they report matches what runs.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/state.h"

namespace shell {

inline constexpr std::array<std::string_view, 8> state_builtins = {"cd",      "exit", "clear",  "cls",
                                                                   "history", "set",  "export", "unset"};
inline constexpr std::array<std::string_view, 10> standalone_builtins = {"echo", "pwd",  "help",  "ls",   "dir",
                                                                         "cat",  "type", "which", "true", "false"};
inline constexpr std::array<std::string_view, 17> cmd_commands = {
    "assoc", "copy",  "del", "erase",  "ftype", "md",    "mkdir", "mklink", "move",
    "rd",    "ren",   "rename", "rmdir", "start", "title", "ver",   "vol"};
inline constexpr std::array<std::string_view, 4> program_extensions = {"exe", "com", "cmd", "bat"};
inline constexpr std::array<std::string_view, 15> powershell_aliases = {
    "gc", "sl", "ni", "ri", "sc", "gm", "irm", "iwr", "iex", "gci", "gps", "where", "select", "foreach", "measure"};

bool is_state_builtin(std::string_view name);       // name already lowered or not
bool is_standalone_builtin(std::string_view name);
bool is_cmd_command(std::string_view name);

// The folders of a PATH value, in order, empty entries left out.
std::vector<std::string> split_search_path(std::string_view value);

// The absolute path of the file that runs for `name`, or the not-found
// failure ("command not found: NAME", or the PowerShell hint).
std::expected<std::string, Failure> find_program(std::string_view name, const std::optional<std::string>& search_path);

// The not-found failure for a name, with the PowerShell hint where it fits.
Failure not_found(std::string_view name);
bool looks_like_powershell_command(std::string_view name);

}  // namespace shell
