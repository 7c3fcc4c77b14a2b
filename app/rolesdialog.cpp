#include "app/rolesdialog.h"

#include <string>
#include <utility>
#include <vector>

#include "app/panes/agentpanes.h"
#include "app/app.h"
#include "app/panes/cards.h"
#include "app/hosts/tasks.h"
#include "core/utf8.h"
#include "space/agents/roleeditor.h"

namespace app {

namespace {

// The dialog, if it is open, shows the roles again after a change.
void refresh_dialog(App& app, std::optional<std::string_view> select) {
    if (!app.ui.overlay.roles) return;
    app.ui.overlay.roles = roles_dialog_for(app.roles, select);
    app.ui.overlay.dirty = true;
}

}  // namespace

views::RolesDialog roles_dialog_for(const agents::ProjectRoles& roles, std::optional<std::string_view> select) {
    std::vector<views::RoleRecord> records;
    std::vector<agents::RoleForm> forms;
    for (const agents::RoleEntry& entry : roles.roles) {
        const agents::RoleRow row = agents::role_row(entry, roles.approvals);
        views::RoleRecord record;
        record.name = row.name;
        core::append_utf8(record.icon, row.glyph);
        if (row.error) {
            record.state = views::RoleFileState::unreadable;
            record.error = *row.error;
        } else if (!agents::role_is_approved(roles, entry)) {
            record.state = views::RoleFileState::waiting;
        }
        records.push_back(std::move(record));
        agents::RoleForm form;
        form.name = row.name;
        form.icon = row.icon;
        form.agent = row.agent;
        form.allow = row.allow;
        form.skills = row.skills;
        form.shell = row.shell;
        form.prompt = row.prompt;
        form.is_new = false;
        forms.push_back(std::move(form));
    }
    return views::roles_dialog_of(std::move(records), std::move(forms), select);
}

std::optional<views::AddNodeModel> terminals_add_node(const App& app) {
    if (!tasks::terminals_page_shown(app.task_page, app.work, project_in_view(app))) return std::nullopt;
    const float s = app.window.scale > 0 ? app.window.scale : 1.0f;
    views::AddNodeModel model;
    for (const agents::RoleEntry& entry : app.roles.roles) {
        const agents::RoleRow row = agents::role_row(entry, app.roles.approvals);
        views::RoleEntry role;
        role.name = row.name;
        core::append_utf8(role.icon, row.glyph);
        role.usable = entry.parsed.has_value() && agents::role_is_approved(app.roles, entry);
        if (!role.usable) role.hint = agents::role_status(app.roles, entry);
        model.roles.push_back(std::move(role));
    }
    const bool codex = app.settings.derived.agent == CodingAgent::Codex;
    if (app.work.tools.located[codex ? 1 : 0]) model.agent = codex ? "Codex" : "Claude Code";
    std::size_t live = 0;
    for (const Pane& pane : app.terminals.panes) live += pane.closing ? 0 : 1;
    model.can_add = live < max_restored_terminals;
    // The button sits in the row of the bar, 8 pixels left of it; the model's
    // position is 12 units above and left of the button.
    const std::int32_t content_right = app.screen.frame_width - px(8, s);
    const std::int32_t bar_left = content_right - px(12, s) - px(168, s);
    model.x = bar_left - px(8, s) - px(36, s) - px(12, s);
    model.y = px(40, s) + px(8, s);
    return model;
}

void open_roles_dialog(App& app) {
    if (!app.project.open) {
        app.project.toasts.push_back({"No project is open", "Roles are kept in a project's folder: open one first.", 3});
        return;
    }
    reload_project_roles(app);
    app.ui.overlay.roles = roles_dialog_for(app.roles, std::nullopt);
    app.ui.overlay.dirty = true;
}

void save_role_from_dialog(App& app, const agents::RoleForm& form) {
    if (!app.project.open) return;
    std::optional<agents::JobNotice> notice = agents::save_role(app.roles, form);
    const bool failed = notice && notice->kind == agents::NoticeKind::Error;
    if (notice)
        app.project.toasts.push_back({std::move(notice->title), std::move(notice->text), static_cast<int>(notice->kind)});
    app.project.needs_redraw = true;
    // A role that was not saved keeps the form as the user typed it.
    if (!failed) refresh_dialog(app, form.name);
}

void approve_role_from_dialog(App& app, std::string_view name) {
    const std::string kept(name);
    approve_project_role(app, kept);
    refresh_dialog(app, kept);
}

void delete_role_from_dialog(App& app, std::string_view name) {
    delete_project_role(app, name);
    refresh_dialog(app, std::nullopt);
}

}  // namespace app
