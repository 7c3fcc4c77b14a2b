#pragma once
// The project watcher's refresh as the App applies it.

#include "app/events.h"

namespace app {

struct App;

// What a refresh asked of the project scan and the code map, gathered
// until the scan takes it.
struct PendingScan {
    bool rescan = false;
    bool remap = false;
};

// Applies a ProjectRefresh of the open project's current watch: a folder
// that is gone is shown as missing, else the scan's request is noted.
// False for any other event; a stale refresh is dropped.
bool apply_refresh_event(App& app, AppEvent& event);

}  // namespace app
