#pragma once
// The project scan's host: the open project, its job threads and their way
// back through the wake queue, its toasts and logs.

#include "space/scan/work.h"

namespace app {

struct App;

scan::ScanHost scan_host(App& app);

}  // namespace app
