#pragma once
// The open project's code map in the App: its build started on a thread of
// its own, and map.json written once the save asked for by an edit or a
// finished build is due.

#include <chrono>

#include "space/tasks/mapfile.h"

namespace app {

struct App;

// Nothing when no project is open or a build runs already.
void start_code_map_scan(App& app);
// The map changed: it is written 0.8 s after the last such call.
void schedule_map_save(App& app);
// Once a frame: writes map.json when its save is due; a failure is shown.
void save_code_map_if_due(App& app, std::chrono::steady_clock::time_point now);
// A project opens with the map read for it: a damaged file is told, and a
// map of an older layout is built again at once.
void install_code_map(App& app, tasks::MapLoad loaded);

}  // namespace app
