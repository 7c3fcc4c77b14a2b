#pragma once
// What the App hands the Roles dialog: whether a project is open, its
// toasts, repaints.

#include "space/agents/rolesdialog.h"

namespace app {

struct App;

agents::RolesHost roles_host(App& app);

}  // namespace app
