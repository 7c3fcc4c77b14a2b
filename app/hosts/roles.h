#pragma once
// What the App hands the Roles dialog: whether a project is open, its
// toasts, repaints.

#include "space/views/rolesdialog.h"

namespace app {

struct App;

views::RolesHost roles_host(App& app);

}  // namespace app
