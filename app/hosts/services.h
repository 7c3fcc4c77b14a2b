#pragma once
// The project services' host: the open project's folder, the settings
// folder that keeps the yes to a command of processes.json, the threads'
// way back through the wake queue, the detection of what runs, and the
// window's toasts and frames.

#include "space/services/work.h"

namespace app {

struct App;

services::ServicesHost services_host(App& app);

}  // namespace app
