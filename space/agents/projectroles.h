#pragma once
// The open project's roles as the program holds them: the role files read
// from .tessaloo/roles and the user's approvals from the settings folder,
// with the operations that change either (approve, save, delete) and the
// check a worker start makes before it uses a role.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/agents/approvals.h"
#include "space/agents/commandline.h"
#include "space/agents/notice.h"
#include "space/agents/roles.h"

namespace agents {

struct ProjectRoles {
    std::string project;      // the project folder; empty while no project is open
    std::string settings_dir;  // where approvals.json lives
    std::vector<RoleEntry> roles;
    std::vector<RoleApproval> approvals;
    // Set when approvals.json cannot be read: nothing counts as approved and
    // the file is left alone until it can be read again.
    std::optional<std::string> approvals_error;
    // The roles folder or role files that were not read, each named with why.
    std::vector<JobNotice> problems{};
    // What was wrong in an approvals.json that was read (load_approvals).
    std::optional<std::string> approvals_damage{};
};

// Reads the role files and the approvals again; with no project open the
// lists become empty.
void reload_roles(ProjectRoles& roles);

// What opening the project tells of its roles: each role file that was not
// read or does not parse (the first few by name, then how many more), and
// an approvals file that could not be read or was damaged.
inline constexpr std::size_t kMaxRoleNotices = 4;
std::vector<JobNotice> role_notices(const ProjectRoles& roles);

const RoleEntry* find_role(const ProjectRoles& roles, std::string_view name);
// Approved while the role's current text is the text approved.
bool role_is_approved(const ProjectRoles& roles, const RoleEntry& entry);
// What the roles list shows beside a role: its parse error, "Needs
// approval" or "Approved".
std::string role_status(const ProjectRoles& roles, const RoleEntry& entry);

// Reloads, then approves the exact text the role's file holds now. A role
// that is missing or does not parse is not approved.
std::expected<void, std::string> approve_role(ProjectRoles& roles, std::string_view name);

// Deletes the role's file when the name is a role name (any other name
// reaches no path), drops its approval either way, and reloads.
std::expected<void, std::string> delete_role(ProjectRoles& roles, std::string_view name);

// The role editor's form.
struct RoleForm {
    std::string name;
    std::int64_t icon = 0;   // index into kRoleIcons
    std::int64_t agent = 0;  // 0 any installed agent, 1 Claude Code, 2 Codex
    std::string allow;       // comma-separated
    std::string skills;      // comma-separated
    bool shell = true;
    std::string prompt;
    bool is_new = true;  // creates a role rather than editing one
};

// The role a form describes, its lists split at "," and trimmed.
Role role_from_form(const RoleForm& form);

// Writes the role's file, approves its text and reloads; the notice says how
// it went. Nothing without an open project. A failure leaves the earlier
// file and approvals as they were.
std::optional<JobNotice> save_role(ProjectRoles& roles, const RoleForm& form);

// The Manager's list_roles answer, a JSON array in name order: each role's
// name with its agent ("claude", "codex" or "any") and whether it is
// approved, or the error its file gives.
std::string roles_tool_answer(const ProjectRoles& roles);

struct ResolvedRole {
    Role role;
    AgentKind agent;
};
// A role a worker may start with, and the tool it runs on; else "No such
// role", "Can't be read", "Needs approval" or "Not installed". A role for
// any agent takes the default tool when located, else Claude Code, else Codex.
std::expected<ResolvedRole, std::string> resolve_role(const ProjectRoles& roles, std::string_view name,
                                                      bool claude_located, bool codex_located,
                                                      AgentKind default_agent);

}  // namespace agents
