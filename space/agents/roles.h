#pragma once
// A project's roles: one Markdown file a role under .tessaloo/roles, named
// <role>.md, its settings between two "---" lines and then the worker's
// prompt. The parser turns every problem into one plain-words message, so
// a file with an error is still listed and shown with that message.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/commandline.h"
#include "space/agents/notice.h"

namespace agents {

struct Role {
    std::string name;
    std::string icon = "code";
    std::vector<std::string> allow;  // project-relative paths; empty: the whole project
    std::vector<std::string> skills;
    std::string prompt;  // trimmed, never empty
    bool shell = true;
    AgentKind agent = AgentKind::None;  // None: any installed agent

    bool operator==(const Role&) const = default;
};

// In the order the role editor offers them.
inline constexpr std::array<std::string_view, 16> kRoleIcons = {
    "code",   "bug",     "shield",     "rocket",      "search",    "eye",     "target", "database",
    "server", "package", "git-branch", "list-checks", "file-text", "palette", "globe",  "settings"};
inline constexpr std::size_t kMaxRoleNameBytes = 40;

struct RoleEntry {
    std::string name;  // the file name without ".md"
    std::string text;  // the file's whole text
    std::expected<Role, std::string> parsed;
};

// 1 to 40 bytes of a-z, 0-9 and "-", starting with a letter; not "shell" or "agent".
bool role_name_valid(std::string_view name);
// The icon's character in the embedded icon font.
std::optional<char32_t> role_icon_glyph(std::string_view icon);
// The icon at an editor index; "code" outside the list.
std::string_view role_icon_at(std::int64_t index);
// Trimmed, then one pair of matching quotes (" or ') removed.
std::string unquote(std::string_view text);
// "[a, b]", "a, b" or "[]"; each entry unquoted, empty ones dropped.
std::expected<std::vector<std::string>, std::string> parse_role_list(std::string_view value);

// The name is checked before anything else, so a name that could leave the
// roles folder never reaches a path or the text.
std::expected<Role, std::string> parse_role_file(std::string_view name, std::string_view text);
std::string write_role_file(const Role& role);

// <project>/.tessaloo/roles.
std::string roles_folder(std::string_view project);
struct RolesRead {
    std::vector<RoleEntry> entries;   // sorted by name in byte order
    std::vector<JobNotice> problems;  // the folder or a role file that was not read, named with why
};
// Every <name>.md of the roles folder; no entries when the folder is missing
// or cannot be read. Neither the folder nor a role file is read through a
// link that leads outside the project.
RolesRead read_roles(std::string_view project);
}  // namespace agents
