#pragma once
// The roles editor's state: one row a role (the built-in ones and those of
// the project's role files) and the form of the role being edited.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/agents/approvals.h"
#include "space/agents/projectroles.h"
#include "space/agents/roles.h"

namespace agents {

// The glyph a built-in role shows in place of an icon.
inline constexpr char32_t kBuiltinRoleGlyph = 0xE077;

struct RoleRow {
    std::string name;
    std::string text;         // the role file's text; empty for a built-in role
    bool builtin = false;
    std::string description;  // built-in roles only
    // File roles: its text is not the one last saved or approved, so it
    // needs approval before a worker may use it.
    bool changed = false;
    std::optional<std::string> error;  // the file's parse error
    std::int64_t icon = 0;             // index into kRoleIcons
    std::string allow;                 // the list joined with ", "
    std::string skills;
    std::string prompt;
    bool shell = true;
    std::int64_t agent = 0;  // 0 any, 1 Claude Code, 2 Codex
    char32_t glyph = 0;
};

// Index of an icon word (exact, case counts); any other word gives 0 ("code").
std::int64_t role_icon_index(std::string_view icon);

RoleRow builtin_role_row(std::string_view name, std::string_view description);
// `saved` holds the (name, text) pairs last saved or approved.
RoleRow role_row(const RoleEntry& entry, std::span<const RoleApproval> saved);

}  // namespace agents
