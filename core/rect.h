#pragma once
// A rectangle of whole pixels: the one the window, the views, the panes and
// the platform layer hand each other. Left and top edges are inside, right
// and bottom outside; a rectangle with no width or height is empty.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace core {

struct Rect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(std::int32_t px, std::int32_t py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    std::int32_t right() const { return x + w; }
    std::int32_t bottom() const { return y + h; }
};

// The smallest rectangle holding both, empty ones included (their corner counts).
inline Rect join(const Rect& a, const Rect& b) {
    const std::int64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const std::int64_t x1 = std::max<std::int64_t>(std::int64_t{a.x} + a.w, std::int64_t{b.x} + b.w);
    const std::int64_t y1 = std::max<std::int64_t>(std::int64_t{a.y} + a.h, std::int64_t{b.y} + b.h);
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
            static_cast<std::int32_t>(y1 - y0)};
}

inline void join_into(std::optional<Rect>& into, const Rect& r) { into = into ? join(*into, r) : r; }

// The smallest rectangle holding both, where an empty one adds nothing;
// sizes saturate at 32 bits.
inline Rect union_rect(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const std::int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const std::int64_t right = std::max(std::int64_t{a.x} + a.w, std::int64_t{b.x} + b.w);
    const std::int64_t bottom = std::max(std::int64_t{a.y} + a.h, std::int64_t{b.y} + b.h);
    auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
    };
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), fit(right - left), fit(bottom - top)};
}

// The part both hold; empty (with the overlap's corner) when none.
inline Rect intersect(const Rect& a, const Rect& b) {
    const std::int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const std::int32_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The part of the rectangle inside a frame of width x height; all zeros
// when none is.
inline Rect clamp_rect(const Rect& r, std::int32_t width, std::int32_t height) {
    const std::int64_t left = std::max(std::int64_t{r.x}, std::int64_t{0});
    const std::int64_t top = std::max(std::int64_t{r.y}, std::int64_t{0});
    const std::int64_t right = std::min(std::int64_t{r.x} + r.w, std::int64_t{width});
    const std::int64_t bottom = std::min(std::int64_t{r.y} + r.h, std::int64_t{height});
    if (left >= right || top >= bottom) return {};
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
            static_cast<std::int32_t>(bottom - top)};
}

}  // namespace core
