#include "ui/widgets/routines.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/painters.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kGripLength = 32;
constexpr float kGripThickness = 4;

Radii radii_of_node(const Ctx& ctx, std::int32_t node) {
    const Node& n = ctx.nodes[std::size_t(node)];
    return {n.radii[0], n.radii[1], n.radii[2], n.radii[3]};
}

} // namespace

PaintFn divider_paint(float amount, bool horizontal) {
    return [amount, horizontal](Ctx& ctx, std::int32_t node) {
        if (amount <= 0.01f) return;
        Rect r = node_rect(ctx, node);
        Colour c = scale_alpha(ctx.theme.palette[kAccent], amount);
        float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        if (horizontal) {
            fill_rect(ctx, {r.x, cy - 0.5f, r.width, 1}, {}, c);
            fill_rect(ctx, {cx - kGripLength / 2, cy - kGripThickness / 2, kGripLength, kGripThickness}, Radii::all(2), c);
        } else {
            fill_rect(ctx, {cx - 0.5f, r.y, 1, r.height}, {}, c);
            fill_rect(ctx, {cx - kGripThickness / 2, cy - kGripLength / 2, kGripThickness, kGripLength}, Radii::all(2), c);
        }
    };
}

PaintFn image_paint(std::uint64_t texture, Colour tint) {
    Colour t = tint == 0 ? rgba(255, 255, 255) : tint;
    return [texture, t](Ctx& ctx, std::int32_t node) {
        image(ctx, texture, node_rect(ctx, node), {0, 0, 1, 1}, radii_of_node(ctx, node), t);
    };
}

PaintFn canvas_paint(CanvasDraw draw) {
    return [draw = std::move(draw)](Ctx& ctx, std::int32_t node) {
        if (!draw) return;
        Rect r = node_rect(ctx, node);
        push_clip(ctx, r);
        draw(ctx, r);
        pop_clip(ctx);
    };
}

PaintFn bottom_rule_paint(Colour colour) {
    return [colour](Ctx& ctx, std::int32_t node) {
        Rect r = node_rect(ctx, node);
        fill_rect(ctx, {r.x, r.y + r.height - 1, r.width, 1}, {}, colour);
    };
}

PaintFn markdown_rule_paint(bool middle, Colour colour) {
    return [middle, colour](Ctx& ctx, std::int32_t node) {
        Rect r = node_rect(ctx, node);
        float y = middle ? r.y + 0.52f * r.height : r.y + r.height - 2;
        fill_rect(ctx, {r.x, y, r.width, 1}, {}, colour);
    };
}

} // namespace quorl
