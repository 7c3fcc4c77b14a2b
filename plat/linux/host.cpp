#include "plat/host.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

CommandRules command_rules() { return {':', false}; }

bool is_runnable_file(std::string_view path) {
    std::string text(path);
    struct stat info;
    if (::stat(text.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::access(text.c_str(), X_OK) == 0;
}

std::string command_processor() { return "/bin/sh"; }

std::string_view command_shell_name() { return "sh"; }

// Linux runs Linux programs itself: there is no WSL to hold the pack.
const std::vector<std::string_view>& python_names() {
    static const std::vector<std::string_view> names{"python3", "python"};
    return names;
}

bool installs_with_winget() { return false; }

bool has_wsl() { return false; }

std::string_view git_missing_text() { return "git isn't on PATH. Install git, then try again."; }

}  // namespace plat
