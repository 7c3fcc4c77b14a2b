/*
 * Turns one entry of a folder listing into a role's name and text, reading it through the
 * project's own check so that a link leading outside is refused. Nothing comes back for entries
 * that are no role file; a role file that cannot be used keeps its name and carries the reason.
 */
#include "core/roles.h"

#include "core/path.h"
#include "core/projectfile.h"
#include "core/toml.h"

namespace core {

std::optional<RoleEntryText> read_role_entry(std::string_view project, const std::filesystem::directory_entry& entry) {
    std::string file_name;
    try {
        // A Windows name that is not valid UTF-16 does not convert.
        file_name = path_to_utf8(entry.path().filename());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!is_utf8(file_name) || file_name.size() < 3 || !file_name.ends_with(".md")) return std::nullopt;
    std::error_code error;
    if (entry.is_directory(error)) return std::nullopt;
    std::string name = file_name.substr(0, file_name.size() - 3);
    const std::string path = path_to_utf8(entry.path());
    auto text = read_project_file(project, path, kMaxRoleFileBytes);
    if (!text) {
        // Gone since the folder was listed: nothing to tell.
        if (text.error().missing) return std::nullopt;
        return RoleEntryText{std::move(name), std::unexpected(path + ": " + text.error().message)};
    }
    // The bytes are checked after reading, so a role's text handed on is valid UTF-8.
    if (!is_utf8(*text)) return RoleEntryText{std::move(name), std::unexpected(path + ": it is not UTF-8 text")};
    return RoleEntryText{std::move(name), std::move(*text)};
}

}  // namespace core
