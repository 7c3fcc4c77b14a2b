/*
 * Keeps a project's role files and the user's approvals together in one `ProjectRoles` and answers
 * questions about them. `reload_roles` fills that state from disk; the lookups, status texts,
 * notices and the start check then work on what it last read. A completed approval, save or
 * deletion ends with another reload, so the state follows the files. Approval is judged on a
 * role's exact text, so a file edited elsewhere needs approving again.
 */
#include "space/agents/projectroles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/json.h"
#include "core/names.h"
#include "core/path.h"
#include "core/roles.h"

namespace agents {

namespace {

// Empty items are dropped: "a, ,b," gives "a" and "b", and an empty text gives no items.
std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item =
            core::trim_white_space(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

// `name` goes into the path unchecked, so a caller that writes or deletes has to check it first,
// as `save_role` and `delete_role` do.
std::string role_path(std::string_view project, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(roles_folder(project)) / core::path_from_utf8(std::string(name) + ".md"));
}

JobNotice not_saved(std::string detail) { return {NoticeKind::Error, "The role was not saved", std::move(detail)}; }

}  // namespace

void reload_roles(ProjectRoles& roles) {
    // Everything is cleared before the early return, so closing a project leaves none of its
    // roles, approvals or errors behind.
    roles.roles.clear();
    roles.approvals.clear();
    roles.approvals_error.reset();
    roles.problems.clear();
    roles.approvals_damage.reset();
    if (roles.project.empty()) return;
    RolesRead read = read_roles(roles.project);
    roles.roles = std::move(read.entries);
    roles.problems = std::move(read.problems);
    auto approvals = load_approvals(roles.settings_dir, roles.project);
    if (approvals) {
        roles.approvals = std::move(approvals->approvals);
        roles.approvals_damage = std::move(approvals->damage);
    } else {
        roles.approvals_error = approvals.error();
    }
}

std::vector<JobNotice> role_notices(const ProjectRoles& roles) {
    std::vector<JobNotice> files = roles.problems;
    for (const RoleEntry& entry : roles.roles)
        if (!entry.parsed)
            files.push_back({NoticeKind::Warning, "A role cannot be used",
                             role_path(roles.project, entry.name) + ": " + entry.parsed.error() +
                                 ". The role is not used until the file is mended; it is left as it is."});
    std::vector<JobNotice> notices;
    for (std::size_t i = 0; i < files.size() && i < kMaxRoleNotices; ++i) notices.push_back(std::move(files[i]));
    // With 6 files in trouble, 4 get a notice of their own and the last one speaks of "2 more role
    // files"; with 5 the wording turns singular. Moving elements out above leaves `files.size()`
    // unchanged, so the count still holds.
    if (files.size() > kMaxRoleNotices) {
        const std::size_t more = files.size() - kMaxRoleNotices;
        notices.push_back({NoticeKind::Warning, "More roles cannot be used",
                           std::to_string(more) + (more == 1 ? " more role file in " : " more role files in ") +
                               roles_folder(roles.project) +
                               (more == 1 ? " was not read or does not parse" : " were not read or do not parse") +
                               "; the roles list shows why."});
    }
    if (roles.settings_dir.empty()) return notices;
    if (roles.approvals_error)
        notices.push_back({NoticeKind::Warning, "Role approvals cannot be read",
                           *roles.approvals_error +
                               ". Every role needs approval until the file can be read; it is left as it is."});
    if (roles.approvals_damage)
        notices.push_back({NoticeKind::Warning, "Some role approvals were not read", *roles.approvals_damage + "."});
    return notices;
}

const RoleEntry* find_role(const ProjectRoles& roles, std::string_view name) {
    // The pointer returned leads into `roles.roles` and is good only until the next
    // `reload_roles`.
    auto it = std::ranges::find(roles.roles, name, &RoleEntry::name);
    return it == roles.roles.end() ? nullptr : &*it;
}

bool role_is_approved(const ProjectRoles& roles, const RoleEntry& entry) {
    return !roles.project.empty() && role_approved(roles.approvals, entry.name, entry.text);
}

std::string role_status(const ProjectRoles& roles, const RoleEntry& entry) {
    if (!entry.parsed) return entry.parsed.error();
    return role_is_approved(roles, entry) ? "Approved" : "Needs approval";
}

std::expected<void, std::string> approve_role(ProjectRoles& roles, std::string_view name) {
    // The approval must cover what the file holds now, not what was read earlier. `name` therefore
    // must not be a view into `roles.roles`, which this reload rebuilds.
    reload_roles(roles);
    if (roles.project.empty()) return std::unexpected("No project is open");
    const RoleEntry* entry = find_role(roles, name);
    if (!entry) return std::unexpected("No such role");
    if (!entry->parsed) return std::unexpected(entry->parsed.error());
    auto written = set_approval(roles.settings_dir, roles.project, entry->name, entry->text);
    // `entry` dangles after this, so the approval is written first. The reload runs whether or not
    // that write worked, and the caller gets the write's own result.
    reload_roles(roles);
    return written;
}

std::expected<void, std::string> delete_role(ProjectRoles& roles, std::string_view name) {
    if (roles.project.empty()) return {};
    if (role_name_valid(name)) {
        // A file that cannot be deleted stays; its approval goes all the same.
        std::error_code ignored;
        std::filesystem::remove(core::path_from_utf8(role_path(roles.project, name)), ignored);
    }
    // `std::nullopt` in place of a text removes the approval. This comes before the reload, so the
    // lists read back no longer hold it.
    auto written = set_approval(roles.settings_dir, roles.project, name, std::nullopt);
    reload_roles(roles);
    return written;
}

Role role_from_form(const RoleForm& form) {
    Role role;
    role.name = std::string(core::trim_white_space(form.name));
    // An icon index out of range becomes the first icon, and an agent number other than 1 or 2
    // means no fixed agent, so odd form values still give a complete role.
    role.icon = std::string(role_icon_at(form.icon));
    role.agent = form.agent == 1 ? AgentKind::ClaudeCode : form.agent == 2 ? AgentKind::Codex : AgentKind::None;
    role.allow = split_list(form.allow);
    role.skills = split_list(form.skills);
    role.shell = form.shell;
    role.prompt = std::string(core::trim_white_space(form.prompt));
    return role;
}

// Each check returns before anything is written: name and content through the parser, then the
// size, then an existing file of that name. The text is approved only once the file is in place,
// so a failed approval leaves the new file saved and turns the notice into a warning.
std::optional<JobNotice> save_role(ProjectRoles& roles, const RoleForm& form) {
    if (roles.project.empty()) return std::nullopt;
    const Role role = role_from_form(form);
    const std::string text = write_role_file(role);
    // The reader's check comes first: it refuses a name that is not a role
    // name before that name becomes part of a path.
    if (auto checked = parse_role_file(role.name, text); !checked) return not_saved(checked.error());
    // The next read would leave it out.
    if (text.size() > core::kMaxRoleFileBytes)
        return not_saved("the role would be larger than " + core::byte_limit_text(core::kMaxRoleFileBytes) +
                         ", more than is read back");
    const std::string path = role_path(roles.project, role.name);
    std::error_code error;
    // `symlink_status` does not follow links, so even a link that leads nowhere blocks a new role.
    // A query that fails for a reason other than absence is refused too. An edit skips the test,
    // since its file is expected to exist.
    if (form.is_new && std::filesystem::symlink_status(core::path_from_utf8(path), error).type() !=
                           std::filesystem::file_type::not_found)
        return not_saved("a role named " + role.name + " exists already");
    if (auto written = core::write_file_atomic(path, text); !written) return not_saved(written.error());

    JobNotice notice{NoticeKind::Finished, "Role " + role.name + " saved", ""};
    if (auto approved = set_approval(roles.settings_dir, roles.project, role.name, text); !approved) {
        notice.kind = NoticeKind::Warning;
        notice.text = "It was not approved: " + approved.error();
    }
    reload_roles(roles);
    return notice;
}

std::string roles_tool_answer(const ProjectRoles& roles) {
    core::Json list = core::Json::array();
    for (const RoleEntry& entry : roles.roles) {
        core::Json role = core::Json::object();
        role.set("name", core::Json::string(entry.name));
        // A role that does not parse has no agent to report, so it carries `error` in place of
        // `agent` and `approved`.
        if (entry.parsed) {
            const AgentKind agent = entry.parsed->agent;
            role.set("agent", core::Json::string(agent == AgentKind::None ? "any" : std::string(program_name(agent))));
            role.set("approved", core::Json::boolean(role_is_approved(roles, entry)));
        } else {
            role.set("error", core::Json::string(entry.parsed.error()));
        }
        list.push(std::move(role));
    }
    return core::json_to_compact_text(list);
}

std::expected<ResolvedRole, std::string> resolve_role(const ProjectRoles& roles, std::string_view name,
                                                      bool claude_located, bool codex_located,
                                                      AgentKind default_agent) {
    const RoleEntry* entry = find_role(roles, name);
    if (!entry) return std::unexpected("No such role");
    if (!entry->parsed) return std::unexpected("Can't be read");
    // Judged on the text from the last reload; a caller that needs the file's present content
    // reloads first.
    if (!role_is_approved(roles, *entry)) return std::unexpected("Needs approval");
    // Any kind but Codex is answered with `claude_located`, so `AgentKind::None` has to be ruled
    // out before the call.
    auto located = [&](AgentKind kind) { return kind == AgentKind::Codex ? codex_located : claude_located; };
    AgentKind agent = entry->parsed->agent;
    // With Codex as the default and only Claude Code located, a role for any agent passes over the
    // default and runs on Claude Code. A role that names its agent gets no such fallback and fails
    // when that one is not located.
    if (agent == AgentKind::None) {
        if (default_agent != AgentKind::None && located(default_agent))
            agent = default_agent;
        else if (claude_located)
            agent = AgentKind::ClaudeCode;
        else if (codex_located)
            agent = AgentKind::Codex;
        else
            return std::unexpected("Not installed");
    } else if (!located(agent)) {
        return std::unexpected("Not installed");
    }
    // The role is copied, so the result stays valid after a later reload.
    return ResolvedRole{*entry->parsed, agent};
}

}  // namespace agents
