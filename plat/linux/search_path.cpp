#include "plat/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include "plat/paths.h"

namespace plat {

std::string refreshed_path() { return merge_search_paths({env("PATH").value_or("")}, ':', false); }

std::optional<std::string> find_program_on_path(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const std::string path = env("PATH").value_or("");
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t colon = path.find(':', from);
        if (colon == std::string::npos) colon = path.size();
        const std::string folder = path.substr(from, colon - from);
        from = colon + 1;
        if (folder.empty() || folder.front() != '/') continue;  // relative entries would search the current folder
        const std::string candidate = folder + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> find_program_on_path(std::string_view search_path, std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;
    std::size_t from = 0;
    while (from <= search_path.size()) {
        std::size_t colon = search_path.find(':', from);
        if (colon == std::string_view::npos) colon = search_path.size();
        std::string_view folder = search_path.substr(from, colon - from);
        from = colon + 1;
        while (!folder.empty() && (folder.front() == ' ' || folder.front() == '\t')) folder.remove_prefix(1);
        while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.remove_suffix(1);
        if (folder.empty() || folder.front() != '/') continue;  // relative entries would search the current folder
        const std::string candidate = std::string(folder) + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace plat
