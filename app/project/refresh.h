#pragma once
// What the project watcher's refreshes asked of the project scan and the
// code map, gathered until the scan takes it.

namespace app {

struct PendingScan {
    bool rescan = false;
    bool remap = false;
};

}  // namespace app
