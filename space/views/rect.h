#pragma once
// A rectangle of window pixels, as the views hand them to the application.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace views {

struct PixelRect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
    bool empty() const { return w <= 0 || h <= 0; }
    // Left and top edges inside, right and bottom outside.
    bool contains(std::int32_t px, std::int32_t py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The smallest rectangle holding both.
inline PixelRect join(const PixelRect& a, const PixelRect& b) {
    const std::int64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const std::int64_t x1 = std::max<std::int64_t>(std::int64_t{a.x} + a.w, std::int64_t{b.x} + b.w);
    const std::int64_t y1 = std::max<std::int64_t>(std::int64_t{a.y} + a.h, std::int64_t{b.y} + b.h);
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
            static_cast<std::int32_t>(y1 - y0)};
}

inline void join_into(std::optional<PixelRect>& into, const PixelRect& r) { into = into ? join(*into, r) : r; }

inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const std::int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const std::int32_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace views
