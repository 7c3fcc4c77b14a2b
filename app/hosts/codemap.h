#pragma once
// The code map's host: the open project, the build's thread and its way
// back through the wake queue, the project's log and toasts.

#include "space/tasks/mapwork.h"

namespace app {

struct App;

tasks::CodeMapHost code_map_host(App& app);

}  // namespace app
