#include "core/placement.h"

#include <algorithm>

namespace core {

ScreenRect fit_to_work_area(ScreenRect window, ScreenRect work) {
    if (work.width <= 0 || work.height <= 0) return window;
    ScreenRect fitted = window;
    fitted.width = std::clamp(window.width, 0, work.width);
    fitted.height = std::clamp(window.height, 0, work.height);
    // 64-bit sums: a window far off screen must not wrap around.
    const std::int64_t right = std::int64_t(work.x) + work.width - fitted.width;
    const std::int64_t bottom = std::int64_t(work.y) + work.height - fitted.height;
    fitted.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(window.x, work.x, right));
    fitted.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(window.y, work.y, bottom));
    return fitted;
}

}  // namespace core
