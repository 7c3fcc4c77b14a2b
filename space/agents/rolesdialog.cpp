/*
 * Turns the project's roles into what the window shows, the Roles dialog and the add-node menu,
 * and carries out the dialog's requests. Both views are built from ProjectRoles through role_row
 * and role_is_approved. Saving, approving and deleting go to ProjectRoles first; the dialog is
 * then rebuilt from it instead of being patched. Failures reach the user as toasts through
 * RolesHost, and the overlay is marked dirty when the dialog is replaced.
 */
#include "space/agents/rolesdialog.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/utf8.h"
#include "space/agents/roleeditor.h"

namespace agents {

namespace {

// Whole pixels of n units at this scale.
std::int32_t px(float n, float scale) {
    float v = std::round(n * scale);
    // NaN would pass both range tests below and reach the cast, where converting it to an integer
    // is undefined.
    if (std::isnan(v)) return 0;
    // As a float the largest int32 rounds up to 2147483648, one more than fits, so the test must
    // be >= and not >.
    if (v >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The dialog, if it is open, shows the roles again after a change.
void refresh_dialog(const agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog, views::Overlay& overlay,
                    std::optional<std::string_view> select) {
    if (!dialog) return;
    // Records, forms and the form being edited are replaced together. A name in select that
    // matches no role opens the first one.
    dialog = roles_dialog_for(roles, select);
    overlay.dirty = true;
}

}  // namespace

RolesDialog roles_dialog_for(const agents::ProjectRoles& roles, std::optional<std::string_view> select) {
    // Both lists get one entry for each role, in the same order, because the dialog finds a role's
    // form by the index of its record.
    std::vector<RoleRecord> records;
    std::vector<agents::RoleForm> forms;
    for (const agents::RoleEntry& entry : roles.roles) {
        const agents::RoleRow row = agents::role_row(entry, roles.approvals);
        RoleRecord record;
        record.name = row.name;
        core::append_utf8(record.icon, row.glyph);
        // The error is tested before the approval, so a file that does not parse shows as
        // unreadable and not as waiting.
        if (row.error) {
            record.state = RoleFileState::unreadable;
            record.error = *row.error;
        } else if (!agents::role_is_approved(roles, entry)) {
            record.state = RoleFileState::waiting;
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
    return roles_dialog_of(std::move(records), std::move(forms), select);
}

views::AddNodeModel terminals_add_node(const agents::ProjectRoles& roles, const AddNodePlace& place) {
    // A scale of zero, below zero or NaN counts as 1.
    const float s = place.scale > 0 ? place.scale : 1.0f;
    views::AddNodeModel model;
    for (const agents::RoleEntry& entry : roles.roles) {
        const agents::RoleRow row = agents::role_row(entry, roles.approvals);
        views::RoleEntry role;
        role.name = row.name;
        core::append_utf8(role.icon, row.glyph);
        role.usable = entry.parsed.has_value() && agents::role_is_approved(roles, entry);
        if (!role.usable) role.hint = agents::role_status(roles, entry);
        model.roles.push_back(std::move(role));
    }
    if (place.agent) model.agent = *place.agent;
    model.can_add = place.can_add;
    // The button sits in the row of the bar, 8 pixels left of it; the model's
    // position is 12 units above and left of the button.
    const std::int32_t content_right = place.width - px(8, s);
    const std::int32_t bar_left = content_right - px(12, s) - px(168, s);
    // At width 1000 and scale 1, content_right is 992, bar_left is 992 - 12 - 168 = 812 and x is
    // 812 - 8 - 36 - 12 = 756, so the 36 wide button spans 768 to 804. Each part is rounded by
    // itself, as the bar's own edges are here, so the sum can differ slightly from one rounding of
    // the total.
    model.x = bar_left - px(8, s) - px(36, s) - px(12, s);
    model.y = px(40, s) + px(8, s);
    return model;
}

void open_roles_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog, views::Overlay& overlay,
                       const RolesHost& host) {
    if (!host.project_open()) {
        host.toast({"No project is open", "Roles are kept in a project's folder: open one first.", core::ToastLevel::Warning});
        return;
    }
    // Must come before roles_dialog_for, which reads only the roles held in memory.
    agents::reload_roles(roles);
    host.repaint();
    host.redraw();
    dialog = roles_dialog_for(roles, std::nullopt);
    overlay.feature_dialog_open = true;
    overlay.dirty = true;
}

void save_role_from_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog, views::Overlay& overlay,
                           const agents::RoleForm& form, const RolesHost& host) {
    if (!host.project_open()) return;
    std::optional<agents::JobNotice> notice = agents::save_role(roles, form);
    // No notice, or one of another kind, counts as saved. The title and text are moved into the
    // toast below, so only this flag is used afterwards.
    const bool failed = notice && notice->kind == agents::NoticeKind::Error;
    if (notice)
        host.toast({std::move(notice->title), std::move(notice->text), static_cast<core::ToastLevel>(notice->kind)});
    host.redraw();
    // A role that was not saved keeps the form as the user typed it.
    if (!failed) refresh_dialog(roles, dialog, overlay, form.name);
}

void approve_role_from_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog,
                              views::Overlay& overlay, std::string_view name, const RolesHost& host) {
    // Copied because the name is needed again after approve_role, which may change the roles that
    // the view points into.
    const std::string kept(name);
    if (host.project_open()) {
        if (auto approved = agents::approve_role(roles, kept); !approved)
            host.toast({"The role was not approved", approved.error(), core::ToastLevel::Warning});
        host.redraw();
    }
    refresh_dialog(roles, dialog, overlay, kept);
}

void delete_role_from_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog,
                             views::Overlay& overlay, std::string_view name, const RolesHost& host) {
    if (host.project_open()) {
        if (auto deleted = agents::delete_role(roles, name); !deleted)
            host.toast({"The role was not deleted", deleted.error(), core::ToastLevel::Warning});
        host.redraw();
    }
    // The deleted name can't be selected again, so the dialog goes to the first role, or to a new
    // one when none is left.
    refresh_dialog(roles, dialog, overlay, std::nullopt);
}

}  // namespace agents
