#pragma once
// The open project's scan as the App runs it: started when the project
// opens and whenever the watcher or a job asks for it, one scan at a time
// (what is asked while one runs waits in the scan state and runs next),
// its steps applied as they arrive.

#include "app/events.h"

namespace app {

struct App;

// Asks for the lists (`full`) and the API routes (`routes`) of the open
// project. Nothing happens without a project or a channel to hand back on.
void start_project_scan(App& app, bool full, bool routes);

// Applies one step of the scan in flight: its lists and routes replace the
// shown ones; its end saves them to the scan cache (when they changed) and
// starts the scan asked for meanwhile. A step of any other scan is dropped.
void apply_scan_step(App& app, const scan::ProjectScanDone& done);

// Starts the scan that the folder watcher or a finished job asked for.
void start_wanted_scans(App& app);

}  // namespace app
