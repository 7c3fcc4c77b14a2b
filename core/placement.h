#pragma once
// Keeping a window on its monitor: a window rectangle shrunk to the work area
// (the monitor without its taskbars) where it is larger, then moved so that
// it lies wholly inside. Sizes are device pixels, so the same rule holds at
// every DPI.

#include <cstdint>

namespace core {

struct ScreenRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// An empty work area (none known) leaves the window as it is.
ScreenRect fit_to_work_area(ScreenRect window, ScreenRect work);

}  // namespace core
