/*
 * Builds the region as a union of simple shapes: the capsule, the shoulder strip and, if there is
 * a card, the bridge and the card. CombineRgn copies the shapes into `region`, so each part is
 * deleted right after it is added.
 */
#include "plat/win32/notchregion.h"

#include <algorithm>

namespace plat::win32 {

HRGN notch_region(std::int32_t width, std::int32_t height, const NotchOutline& o) {
    const std::int32_t cx = o.capsule_left, cw = o.capsule_width, ch = o.capsule_height, r = o.radius,
                       s = o.shoulder;
    // Rounded shapes are grown a little past the outline. At the top edge, with left 100, width
    // 200, height 32 and radius 12 in a taller window, the corners are (99, -13) and (302, 34).
    HRGN region = o.bottom ? CreateRoundRectRgn(cx - 1, height - ch > 0 ? height - ch - 1 : -1, cx + cw + 2,
                                                height + r + 2, 2 * r + 2, 2 * r + 2)
                           : CreateRoundRectRgn(cx - 1, -r - 1, cx + cw + 2, std::min(ch, height) + 2, 2 * r + 2,
                                                2 * r + 2);
    const std::int32_t y1 = o.bottom ? std::max(height - s, 0) : 0;
    HRGN strip = CreateRectRgn(std::max(cx - s, 0), y1, std::min(cx + cw + s, width), std::min(y1 + s, height));
    CombineRgn(region, region, strip, RGN_OR);
    DeleteObject(strip);
    if (o.card) {
        // The bridge overlaps the card by one row, so no gap is left between them.
        const std::int32_t a = o.bottom ? o.card_top + o.card_height - 1 : ch;
        const std::int32_t b = o.bottom ? height - ch : o.card_top + 1;
        HRGN bridge = CreateRectRgn(cx, a, cx + cw, b);
        CombineRgn(region, region, bridge, RGN_OR);
        DeleteObject(bridge);
        const std::int32_t R = o.card_radius;
        HRGN card = CreateRoundRectRgn(o.card_left - 1, o.card_top - 1, o.card_left + o.card_width + 2,
                                       o.card_top + o.card_height + 2, 2 * R + 2, 2 * R + 2);
        CombineRgn(region, region, card, RGN_OR);
        DeleteObject(card);
    }
    return region;
}

}  // namespace plat::win32
