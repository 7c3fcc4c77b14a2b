#pragma once
// Keeping a window on its monitor: a window rectangle shrunk to the work area
// (the monitor without its taskbars) where it is larger, then moved so that
// it lies wholly inside. Sizes are device pixels, so the same rule holds at
// every DPI.

#include "core/rect.h"

namespace core {

// An empty work area (none known) leaves the window as it is.
Rect fit_to_work_area(Rect window, Rect work);

}  // namespace core
