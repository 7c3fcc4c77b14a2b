#pragma once
// What the App hands the Roles dialog (whether a project is open, its
// toasts, repaints), and the add-node button of the project's terminals as
// the frame shows it.

#include <optional>

#include "space/views/rolesdialog.h"

namespace app {

struct App;

views::RolesHost roles_host(App& app);

// The button's model from the roles, the coding agent that is installed and
// the panes; none while the terminals are not shown.
std::optional<views::AddNodeModel> terminals_add_node(const App& app);

}  // namespace app
