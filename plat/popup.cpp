/*
 * Classifies a window point by ordered tests in which the first match wins, so edges and corners
 * take precedence over interactive rectangles lying beneath them.
 */
#include "plat/popup.h"

namespace plat {

HitArea hit_test(std::int32_t x, std::int32_t y, std::int32_t right, std::int32_t bottom,
                 const DragAreas& areas) {
    const std::int32_t b = areas.border_width >= 2 ? areas.border_width : 1;
    if (x < b) {
        if (y < b) return HitArea::TopLeft;
        if (y < bottom - b) return HitArea::Left;
        return HitArea::BottomLeft;
    }
    // The far edges are exclusive: with right 100 and b 4, x 96 starts the right edge and 95 is
    // still inside.
    if (y < b) return x >= right - b ? HitArea::TopRight : HitArea::Top;
    if (x >= right - b) return y < bottom - b ? HitArea::Right : HitArea::BottomRight;
    if (y >= bottom - b) return HitArea::Bottom;
    if (y >= areas.caption_height) return HitArea::Client;
    for (const core::Rect& r : areas.interactive)
        if (r.contains(x, y)) return HitArea::Client;
    return HitArea::Caption;
}

}  // namespace plat
