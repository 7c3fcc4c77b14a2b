#pragma once
// The command rules of the system the program runs on, for the shell's
// program lookup: how PATH is split and what makes a file a program.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct CommandRules {
    char path_list_separator;  // ';' on Windows, ':' on Linux
    bool windows_lookup;       // PATHEXT-style extensions, drive letters, cmd.exe
};

CommandRules command_rules();

// Whether the file at `path` may be started as a program by this user
// (Linux: a regular file with an execute bit; Windows: any regular file).
bool is_runnable_file(std::string_view path);

// The command processor: cmd.exe in the system folder on Windows, /bin/sh on Linux.
std::string command_processor();

// The name of the shell a user's approved commands run in, for titles:
// "PowerShell" on Windows, "sh" on Linux.
std::string_view command_shell_name();

// Whether this system can run the Linux pack: it lives in a WSL
// distribution, so only Windows can.
bool has_wsl();

// The names Python's interpreter goes by here, the one to prefer first:
// "python3" then "python" on Linux (where a stock system has only the
// first); "py" (the launcher) then "python" on Windows.
const std::vector<std::string_view>& python_names();

// Whether winget is this system's own installer (Windows), so that words
// about installing may name it.
bool installs_with_winget();

// What to tell the user when git cannot be found, in this system's words.
std::string_view git_missing_text();

}  // namespace plat
