#include "space/tasks/painters.h"

#include <numbers>

#include "ui/widgets/painters.h"

namespace tasks {

namespace {

constexpr float kStrokeRadius = kBranchStroke / 2;
constexpr float kCurveRadius = 8;

void draw_tree_branch(quorl::Ctx& ctx, quorl::Rect r, bool first_child, bool last_child) {
    const quorl::Colour colour = quorl::theme_marker(kBranchPaletteEntry);
    const float middle = r.y + r.height / 2;
    const float top = r.y - (first_child ? 10.0f : 4.0f);
    const float bottom = last_child ? middle - kCurveRadius : r.y + r.height;
    const float line_x = r.x + 16 - kStrokeRadius;
    quorl::fill_rect(ctx, {line_x, top, kBranchStroke, bottom - top}, quorl::Radii::all(kStrokeRadius), colour);
    quorl::arc(ctx, r.x + 24, middle - kCurveRadius, kCurveRadius, std::numbers::pi_v<float> / 2,
               std::numbers::pi_v<float>, kBranchStroke, colour);
    quorl::fill_rect(ctx, {r.x + 24, middle - kStrokeRadius, 4, kBranchStroke}, quorl::Radii::all(kStrokeRadius),
                     colour);
}

void draw_centred_dot(quorl::Ctx& ctx, quorl::Rect r, float radius, quorl::Colour colour) {
    quorl::fill_circle(ctx, r.x + r.width / 2, r.y + r.height / 2, radius, colour);
}

}  // namespace

quorl::PaintFn paint_tree_branch(bool first_child, bool last_child) {
    return [first_child, last_child](quorl::Ctx& ctx, std::int32_t node) {
        draw_tree_branch(ctx, quorl::node_rect(ctx, node), first_child, last_child);
    };
}

quorl::PaintFn paint_inset_box(quorl::Colour colour) {
    return [colour](quorl::Ctx& ctx, std::int32_t node) {
        const quorl::Rect r = quorl::node_rect(ctx, node);
        quorl::fill_rect(ctx, {r.x + 1, r.y + 1, r.width - 2, r.height - 2}, quorl::Radii::all(3), colour);
    };
}

quorl::PaintFn paint_small_dot() {
    return [](quorl::Ctx& ctx, std::int32_t node) {
        draw_centred_dot(ctx, quorl::node_rect(ctx, node), 3.5f, quorl::theme_marker(kSmallDotPaletteEntry));
    };
}

quorl::PaintFn paint_agent_avatar(agents::AvatarLook look) {
    const agents::AvatarLook idle = look & ~(agents::kLookBob | agents::kLookEyesOpen);
    return [idle](quorl::Ctx& ctx, std::int32_t node) {
        agents::draw_sprite(ctx, quorl::node_rect(ctx, node), idle, false);
    };
}

quorl::PaintFn paint_dot(quorl::Colour colour) {
    return [colour](quorl::Ctx& ctx, std::int32_t node) {
        draw_centred_dot(ctx, quorl::node_rect(ctx, node), 4, colour);
    };
}

}  // namespace tasks
