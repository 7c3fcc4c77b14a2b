#include "core/placement.h"

#include <algorithm>

namespace core {

Rect fit_to_work_area(Rect window, Rect work) {
    if (work.w <= 0 || work.h <= 0) return window;
    Rect fitted = window;
    fitted.w = std::clamp(window.w, 0, work.w);
    fitted.h = std::clamp(window.h, 0, work.h);
    // 64-bit sums: a window far off screen must not wrap around.
    const std::int64_t right = std::int64_t(work.x) + work.w - fitted.w;
    const std::int64_t bottom = std::int64_t(work.y) + work.h - fitted.h;
    fitted.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(window.x, work.x, right));
    fitted.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(window.y, work.y, bottom));
    return fitted;
}

}  // namespace core
