#include "ui/widgets/status.h"

#include <cmath>
#include <cstdio>

#include "ui/widgets/timeline.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurnsPerSecond = 1.1f;

} // namespace

void paint_status_icon(Ctx& ctx, std::int32_t node, const StatusIconPaint& look) {
    const Node& n = ctx.nodes[std::size_t(node)];
    float cx = n.x + n.w / 2, cy = n.y + n.h / 2, R = n.w / 2 - 1;
    const auto& p = ctx.theme.palette;
    switch (look.status) {
    case kStepRunning: {
        arc(ctx, cx, cy, R - 0.5f, 0, 2 * kPi, 1.5f, scale_alpha(look.colour, 0.2f));
        float a = look.phase * 2 * kPi * kTurnsPerSecond;
        arc(ctx, cx, cy, R - 0.5f, a, a + 0.6f * kPi, 1.8f, look.colour);
        break;
    }
    case kStepFinished: {
        fill_circle(ctx, cx, cy, R, look.colour);
        float side = 1.24f * R;
        check_mark(ctx, {cx - side / 2, cy - side / 2, side, side}, 1, 1.7f, p[kSurface]);
        break;
    }
    case kStepFailed: {
        fill_circle(ctx, cx, cy, R, p[kDanger]);
        float d = 0.38f * R / std::sqrt(2.0f);
        Point a[2] = {{cx - d, cy - d}, {cx + d, cy + d}};
        Point b[2] = {{cx + d, cy - d}, {cx - d, cy + d}};
        polyline(ctx, a, 1.7f, rgba(255, 255, 255), false);
        polyline(ctx, b, 1.7f, rgba(255, 255, 255), false);
        break;
    }
    case kStepSkipped: {
        arc(ctx, cx, cy, R - 0.5f, 0, 2 * kPi, 1.5f, look.track);
        Point dash[2] = {{cx - 0.4f * R, cy}, {cx + 0.4f * R, cy}};
        polyline(ctx, dash, 1.5f, look.track, false);
        break;
    }
    default:
        arc(ctx, cx, cy, R - 0.5f, 0, 2 * kPi, 1.5f, look.track);
        break;
    }
}

std::int32_t status_icon(Ctx& ctx, std::uint8_t status, float size) {
    const auto& p = ctx.theme.palette;
    StatusIconPaint look;
    look.track = p[kBorderStrong];
    look.colour = has_accent(ctx) ? p[kAccent] : status == kStepFinished ? p[kSuccess] : p[kText];
    look.phase = float(std::fmod(ctx.time, 1000.0));
    look.status = status;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = fixed(size);
    n.height = fixed(size);
    n.align_self = Align::Center;
    set_paint(ctx, node, [look](Ctx& c, std::int32_t index) { paint_status_icon(c, index, look); });
    if (status == kStepRunning) ctx.repaint_requested = true;
    ctx.last_node = node;
    return node;
}

std::string elapsed_text(float seconds) {
    long n = long(seconds);
    if (n < 60) return std::to_string(n) + "s";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ldm %02lds", n / 60, n % 60);
    return buffer;
}

} // namespace quorl
