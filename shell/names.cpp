#include "shell/names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/host.h"
#include "shell/text.h"

namespace shell {
namespace {

template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view name) {
    std::string lowered = ascii_lower(name);
    return std::find(table.begin(), table.end(), lowered) != table.end();
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A single plain path component: no folder part, no drive, not . or ..
bool is_bare_name(std::string_view name, bool windows) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos) return false;
    if (windows && (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos))
        return false;
    return true;
}

// The extension of the last component (text after its last dot); a name
// that starts with its only dot has none.
std::string extension_of(std::string_view name) {
    std::size_t slash = name.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(last.substr(dot + 1));
}

std::string make_absolute(const std::string& candidate) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(core::path_from_bytes(candidate), ec);
    if (ec) return candidate;
    return core::path_to_utf8(full.lexically_normal().make_preferred());
}

}  // namespace

bool is_state_builtin(std::string_view name) { return in_table(state_builtins, name); }
bool is_standalone_builtin(std::string_view name) { return in_table(standalone_builtins, name); }
bool is_cmd_command(std::string_view name) { return in_table(cmd_commands, name); }

std::vector<std::string> split_search_path(std::string_view value) {
    const plat::CommandRules rules = plat::command_rules();
    std::vector<std::string> folders;
    std::string current;
    bool quoted = false;
    for (char c : value) {
        if (c == '"' && rules.windows_lookup) {
            quoted = !quoted;
        } else if (c == rules.path_list_separator && !quoted) {
            if (!current.empty()) folders.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) folders.push_back(std::move(current));
    return folders;
}

bool looks_like_powershell_command(std::string_view name) {
    std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash < 2 || dash + 1 >= name.size()) return false;
    if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
    for (std::size_t i = 0; i < dash; ++i)
        if (!is_ascii_letter(name[i])) return false;
    for (std::size_t i = dash + 1; i < name.size(); ++i)
        if (!is_ascii_letter(name[i]) && !(name[i] >= '0' && name[i] <= '9')) return false;
    return true;
}

Failure not_found(std::string_view name) {
    if (in_table(powershell_aliases, name) || looks_like_powershell_command(name))
        return {"command not found: " + std::string(name) +
                    " (a PowerShell command; run the line in PowerShell: powershell -c \"...\")",
                true};
    return {"command not found: " + std::string(name), true};
}

std::expected<std::string, Failure> find_program(std::string_view name,
                                                 const std::optional<std::string>& search_path) {
    const plat::CommandRules rules = plat::command_rules();
    std::vector<std::string> folders;
    if (is_bare_name(name, rules.windows_lookup)) {
        if (search_path) folders = split_search_path(*search_path);
        // Windows also looks in the current folder, last; Linux never does
        // for a bare name, unless there is no search path at all.
        if (rules.windows_lookup || !search_path) folders.push_back("");
    } else {
        folders.push_back("");
    }

    std::vector<std::string> suffixes;  // "" stands for the name unchanged
    if (rules.windows_lookup) {
        std::string ext = ascii_lower(extension_of(name));
        bool program_ext =
            std::find(program_extensions.begin(), program_extensions.end(), ext) != program_extensions.end();
        if (!program_ext)
            for (std::string_view e : program_extensions) {
                std::string suffix(".");
                suffix += e;
                suffixes.push_back(std::move(suffix));
            }
        if (!ext.empty()) suffixes.push_back("");
    } else {
        suffixes.push_back("");
    }

    for (const std::string& folder : folders) {
        std::string base;
        if (folder.empty()) {
            base = std::string(name);
        } else {
            base = folder;
            char last = base.back();
            if (last != '/' && !(rules.windows_lookup && last == '\\')) base += rules.windows_lookup ? '\\' : '/';
            base += name;
        }
        for (const std::string& suffix : suffixes) {
            std::string candidate = base + suffix;
            if (plat::is_runnable_file(candidate)) return make_absolute(candidate);
        }
    }
    return std::unexpected(not_found(name));
}

}  // namespace shell
