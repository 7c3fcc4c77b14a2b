#pragma once
// The Roles dialog of the main window: opened with the project's roles as
// the dialog lists them, and its requests (save, approve, delete) carried
// out on the role files, after which it shows the roles as they are now.
// Its record is the project's roles (`agents::ProjectRoles`) with the
// dialog, which the App keeps beside the overlay and the overlay draws
// through its dialog slot (roles_dialog_sheet); what it needs of the rest of the window (whether a
// project is open, toasts, repaints) comes through a `RolesHost`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/toast.h"
#include "space/agents/projectroles.h"
#include "space/views/overlay.h"
#include "space/agents/rolesview.h"
#include "space/views/space_models.h"

namespace agents {

struct RolesHost {
    std::function<bool()> project_open;  // role files live in an open project's folder
    std::function<void(core::Toast)> toast;
    std::function<void()> redraw;   // the next turn draws the window again, with the views built anew
    std::function<void()> repaint;  // the window is painted again
};

// The dialog's lists from the project's roles: each role's record (a role
// whose text is not approved waits; one that does not parse is unreadable)
// and its form. Opens on the role named `select`, else on the first.
RolesDialog roles_dialog_for(const agents::ProjectRoles& roles, std::optional<std::string_view> select);

// What the add-node button needs of the window beside the roles.
struct AddNodePlace {
    std::int32_t width = 0;  // the window's client width
    float scale = 1;
    std::optional<std::string> agent;  // the coding agent that is installed, by name
    bool can_add = false;              // the terminals are not at their most
};
// The add-node button of the project's terminals, left of the page's
// "Terminals" bar: its menu opens a shell, the coding agent, a role's worker
// or this dialog.
views::AddNodeModel terminals_add_node(const agents::ProjectRoles& roles, const AddNodePlace& place);

// "Roles…": opens the dialog; without a project there are no role files,
// and a toast says so.
// The overlay is modal while the dialog is open, and marked dirty when it changes.
void open_roles_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog, views::Overlay& overlay,
                       const RolesHost& host);
void save_role_from_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog, views::Overlay& overlay,
                           const agents::RoleForm& form, const RolesHost& host);
void approve_role_from_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog,
                              views::Overlay& overlay, std::string_view name, const RolesHost& host);
void delete_role_from_dialog(agents::ProjectRoles& roles, std::optional<RolesDialog>& dialog,
                             views::Overlay& overlay, std::string_view name, const RolesHost& host);

}  // namespace agents
