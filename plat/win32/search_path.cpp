#include "plat/search_path.h"

#include "plat/paths.h"
#include "plat/win32/program_lookup.h"
#include "plat/win32/registry.h"
#include "plat/win32/wide.h"

namespace plat {

std::string refreshed_path() {
    std::vector<std::string> sources;
    if (auto machine = win32::read_registry_string(
            HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path"))
        sources.push_back(*machine);
    if (auto user = win32::read_registry_string(HKEY_CURRENT_USER, L"Environment", L"Path")) sources.push_back(*user);
    sources.push_back(env("PATH").value_or(""));
    return merge_search_paths(sources, ';', true);
}

std::optional<std::string> find_program_on_path(std::string_view name) {
    const std::wstring wide = win32::widen(name);
    if (wide.empty() || !win32::is_bare_program_name(wide)) return std::nullopt;
    // Only a program file: a batch file would run through the command processor.
    auto found = win32::find_program(wide, win32::widen(env("PATH").value_or("")), L".EXE");
    if (!found) return std::nullopt;
    return win32::narrow(*found);
}

std::optional<std::string> find_program_on_path(std::string_view search_path, std::string_view name) {
    auto found = win32::find_program(win32::widen(name), win32::widen(search_path), L".exe;.cmd;.bat");
    if (!found) return std::nullopt;
    return win32::narrow(*found);
}

}  // namespace plat
