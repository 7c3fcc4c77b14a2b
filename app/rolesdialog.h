#pragma once
// The Roles dialog of the main window: opened with the project's roles as
// the dialog lists them, and its requests (save, approve, delete) carried
// out on the role files, after which it shows the roles as they are now.

#include <optional>
#include <string_view>

#include "space/agents/projectroles.h"
#include "space/views/roles.h"
#include "space/views/space_models.h"

namespace app {

struct App;

// The dialog's lists from the project's roles: each role's record (a role
// whose text is not approved waits; one that does not parse is unreadable)
// and its form. Opens on the role named `select`, else on the first.
views::RolesDialog roles_dialog_for(const agents::ProjectRoles& roles, std::optional<std::string_view> select);

// The add-node button of the project's terminals, left of the page's
// "Terminals" bar: its menu opens a shell, the coding agent, a role's worker
// or this dialog. None while the terminals are not shown.
std::optional<views::AddNodeModel> terminals_add_node(const App& app);

// "Roles…": opens the dialog; without a project there are no role files,
// and a toast says so.
void open_roles_dialog(App& app);
void save_role_from_dialog(App& app, const agents::RoleForm& form);
void approve_role_from_dialog(App& app, std::string_view name);
void delete_role_from_dialog(App& app, std::string_view name);

}  // namespace app
