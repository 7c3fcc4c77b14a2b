/*
 * Supplies the Windows answers to questions that shared code asks about its host, such as which
 * shell to name and whether a path can be run.
 */
#include "plat/host.h"

#include <windows.h>

#include "plat/win32/program_lookup.h"
#include "plat/win32/wide.h"

namespace plat {

CommandRules command_rules() { return {';', true}; }

bool is_runnable_file(std::string_view path) {
    DWORD attributes = GetFileAttributesW(win32::widen(path).c_str());
    // A missing path and a folder both give false. Neither the extension nor the content is looked
    // at, so any existing file passes.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string command_processor() { return win32::narrow(win32::system_folder()) + "\\cmd.exe"; }

std::string_view command_shell_name() { return "PowerShell"; }

const std::vector<std::string_view>& python_names() {
    static const std::vector<std::string_view> names{"py", "python"};
    return names;
}

bool installs_with_winget() { return true; }

bool has_wsl() { return true; }

std::string_view git_missing_text() { return "git isn't on PATH. Install Git for Windows, then try again."; }

}  // namespace plat
