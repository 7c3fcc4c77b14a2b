/*
 * Works out the pixel sizes and positions of one update from the scale, the capsule count and the
 * preview's size, without touching any state. Widths are summed part by part in the order
 * `paint_notch` draws them, then the window is fitted around capsule and card and both are centred
 * in it.
 */
#include "space/zen/notchlayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zen {

namespace {

constexpr std::int32_t kMaxPreviewColumns = 100;
constexpr double kPreviewWidthShare = 0.6;
constexpr double kPreviewHeightShare = 0.55;

}  // namespace

// Parts are rounded one by one before they are added, so sums must be built from the same parts
// everywhere: at scale 1.25 two gaps of u(10) make 26, while u(20) is 25.
std::int32_t scaled(float scale, float k) { return static_cast<std::int32_t>(std::lround(k * scale)); }

int capsule_number_digits(std::size_t capsules) {
    return std::max<int>(2, static_cast<int>(std::to_string(std::max<std::size_t>(capsules, 1)).size()));
}

NotchLayout notch_layout(const NotchLayoutInput& in) {
    const auto u = [&](float k) { return scaled(in.scale, k); };
    NotchLayout l;
    l.scale = in.scale;
    l.bottom = in.zen && in.bottom;
    l.visible = std::min(in.capsules, in.per_page);
    l.more_than_a_page = in.capsules > in.per_page;
    l.chip_width = in.digit_width + u(10) + u(14) + u(6) + u(11);
    l.pitch = l.chip_width + u(6);
    l.button = u(26);
    // The pitch includes the gap after a chip, so the last gap is taken off.
    l.strip_width = l.visible == 0 ? 0 : l.pitch * static_cast<std::int32_t>(l.visible) - u(6);
    l.capsule_width = u(10) + u(24) + u(10);
    if (in.zen) l.capsule_width += u(10) + l.button;
    if (l.visible >= 1) l.capsule_width += l.strip_width + u(10);
    if (l.more_than_a_page) l.capsule_width += u(10) + l.button;
    l.capsule_width += u(10) + l.button + u(10);
    l.capsule_height = u(40);
    l.radius = u(16);
    l.shoulder = u(8);
    l.eased_openness = in.eased_openness;

    // A card too faint to reach 1 of 255 takes no room in the window.
    l.card = in.card && std::lround(in.eased_openness * 255) >= 1;
    if (l.card) {
        const PreviewSize& p = *in.card;
        // At least 1, because the height is divided by it below.
        const auto cell_width = std::max(p.cell_width, 1);
        const auto cell_height = std::max(p.cell_height, 1);
        l.preview_width = std::min(std::min(p.columns, kMaxPreviewColumns) * cell_width,
                                   static_cast<std::int32_t>(kPreviewWidthShare * in.work_width));
        std::int32_t lines = std::clamp(p.used_lines, 1, std::max(p.screen_lines, 1));
        // At most 55% of the work area's height, yet never less than one line: 1080 pixels and
        // cells of 20 allow 29 lines.
        lines = std::min(lines, std::max(1, static_cast<std::int32_t>(kPreviewHeightShare * in.work_height) / cell_height));
        l.preview_lines = lines;
        l.preview_height = lines * cell_height;
        l.card_width = std::max(l.capsule_width, l.preview_width + 2 * (u(4) + u(6)));
        l.card_height = u(4) + u(30) + u(8) + l.preview_height + 2 * u(14) + u(6);
        l.card_radius = u(20);
    }
    l.window_width = std::max(l.capsule_width + 2 * l.shoulder, l.card ? l.card_width : 0);
    l.window_height = l.card ? l.capsule_height + l.shoulder + l.card_height : l.capsule_height;
    l.capsule_left = (l.window_width - l.capsule_width) / 2;
    // On the bottom edge the order is turned round: the card starts at 0 and the capsule ends at
    // the window's lower side.
    l.capsule_top = l.bottom ? l.window_height - l.capsule_height : 0;
    if (l.card) {
        l.card_left = (l.window_width - l.card_width) / 2;
        l.card_top = l.bottom ? 0 : l.capsule_height + l.shoulder;
    }
    return l;
}

}  // namespace zen
