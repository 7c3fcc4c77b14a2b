/*
 * Paints the branch from three shapes that meet end to end: a vertical line, a quarter arc and a
 * short stub.
 */
#include "space/services/treebranch.h"

#include <numbers>

#include "ui/widgets/painters.h"

namespace services {

namespace {

constexpr float kStrokeRadius = kBranchStroke / 2;
constexpr float kCurveRadius = 8;

}  // namespace

void draw_tree_branch(quorl::Ctx& ctx, quorl::Rect r, bool first_child, bool last_child) {
    const quorl::Colour colour = quorl::theme_marker(kBranchPaletteEntry);
    const float middle = r.y + r.height / 2;
    const float top = r.y - (first_child ? 10.0f : 4.0f);
    // For a row at y 0 and 28 high the middle is 14, so a last child's line ends at 6, where the
    // arc begins.
    const float bottom = last_child ? middle - kCurveRadius : r.y + r.height;
    const float line_x = r.x + 16 - kStrokeRadius;
    quorl::fill_rect(ctx, {line_x, top, kBranchStroke, bottom - top}, quorl::Radii::all(kStrokeRadius), colour);
    // With y growing downwards, pi/2 to pi runs from (x + 24, middle) round to (x + 16, middle -
    // 8).
    quorl::arc(ctx, r.x + 24, middle - kCurveRadius, kCurveRadius, std::numbers::pi_v<float> / 2,
               std::numbers::pi_v<float>, kBranchStroke, colour);
    quorl::fill_rect(ctx, {r.x + 24, middle - kStrokeRadius, 4, kBranchStroke}, quorl::Radii::all(kStrokeRadius),
                     colour);
}

quorl::PaintFn paint_tree_branch(bool first_child, bool last_child) {
    return [first_child, last_child](quorl::Ctx& ctx, std::int32_t node) {
        draw_tree_branch(ctx, quorl::node_rect(ctx, node), first_child, last_child);
    };
}

}  // namespace services
