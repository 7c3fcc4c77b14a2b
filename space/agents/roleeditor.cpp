/*
 * Turns built-in roles and role files into the plain rows the editor shows, with lists joined as
 * text and icon and agent as form numbers.
 */
#include "space/agents/roleeditor.h"

#include <algorithm>
#include <utility>

namespace agents {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

}  // namespace

std::int64_t role_icon_index(std::string_view icon) {
    for (std::size_t i = 0; i < kRoleIcons.size(); ++i)
        if (kRoleIcons[i] == icon) return static_cast<std::int64_t>(i);
    return 0;
}

RoleRow builtin_role_row(std::string_view name, std::string_view description) {
    RoleRow row;
    row.name = std::string(name);
    row.builtin = true;
    row.description = std::string(description);
    row.glyph = kBuiltinRoleGlyph;
    return row;
}

RoleRow role_row(const RoleEntry& entry, std::span<const RoleApproval> saved) {
    RoleRow row;
    row.name = entry.name;
    row.text = entry.text;
    // Both name and text have to match exactly, so one changed byte marks the row.
    row.changed = std::ranges::find(saved, RoleApproval{entry.name, entry.text}) == saved.end();
    // Set before the error return, so a file that does not parse still has a glyph. "code" must
    // stay among `kRoleIcons`, or there is no value to dereference.
    row.glyph = *role_icon_glyph("code");
    if (!entry.parsed) {
        row.error = entry.parsed.error();
        return row;
    }
    const Role& role = *entry.parsed;
    row.icon = role_icon_index(role.icon);
    row.allow = joined(role.allow);
    row.skills = joined(role.skills);
    row.prompt = role.prompt;
    row.shell = role.shell;
    // Relies on `ClaudeCode` being 0 and `Codex` 1 in the enum.
    row.agent = role.agent == AgentKind::None ? 0 : static_cast<std::int64_t>(role.agent) + 1;
    row.glyph = role_icon_glyph(role.icon).value_or(row.glyph);
    return row;
}

}  // namespace agents
