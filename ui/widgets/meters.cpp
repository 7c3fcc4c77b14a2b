#include "ui/widgets/meters.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/button.h"
#include "ui/internal.h"
#include "ui/widgets/sparkline.h"

namespace quorl {
namespace {

constexpr float kDefaultSparkWidth = 120;
constexpr float kDefaultSparkHeight = 32;
constexpr float kSparkLimit = 1e30f;
constexpr std::string_view kIconCopy = "\xEE\x82\x9E";   // U+E09E
constexpr std::string_view kIconCopied = "\xEE\x81\xAC"; // U+E06C

void paint_sparkline(Ctx& ctx, std::int32_t node, const std::vector<float>& values, Colour colour) {
    if (values.size() < 2) return;
    const Node& n = ctx.nodes[std::size_t(node)];
    float lo = kSparkLimit, hi = -kSparkLimit;
    for (float v : values) {
        float c = std::clamp(v, -kSparkLimit, kSparkLimit);
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    if (!(lo < hi)) hi = lo + 1;
    std::vector<Point> points = sparkline_points(values, 0, {n.x, n.y, n.w, n.h}, values.size(), lo, hi);
    if (points.size() < 2) return;
    polyline(ctx, points, 1.75f, colour, false);
    fill_rect(ctx, {points.back().x - 3, points.back().y - 3, 6, 6}, Radii::all(3), colour);
}


// The button's icon: its direct children, and the glyphs of an icon that is
// cross-fading inside a stack of its own.
void recolour_glyphs(Ctx& ctx, std::int32_t button_node, Colour colour) {
    for (std::int32_t c = ctx.nodes[std::size_t(button_node)].first_child; c >= 0;
         c = ctx.nodes[std::size_t(c)].next_sibling) {
        ctx.nodes[std::size_t(c)].text_colour = colour;
        for (std::int32_t g = ctx.nodes[std::size_t(c)].first_child; g >= 0; g = ctx.nodes[std::size_t(g)].next_sibling)
            ctx.nodes[std::size_t(g)].text_colour = colour;
    }
}

} // namespace

void sparkline(Ctx& ctx, std::span<const float> values, float width, std::uint8_t width_kind, float height,
               Colour colour) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    if (width_kind == 0) {
        n.width = fixed(kDefaultSparkWidth);
    } else if (width_kind == 1) {
        n.width = fill(width > 0 ? width : 1);
        n.align_self = Align::Stretch;
    } else {
        n.width = width_kind == 2 ? fixed(width) : percent(width);
    }
    n.height = fixed(height > 0 ? height : kDefaultSparkHeight);
    Colour line = is_theme_marker(colour) ? resolve_theme_colour(ctx, colour)
                  : alpha_of(colour) != 0 ? colour
                                          : ctx.theme.palette[kSeries1];
    auto copy = std::make_shared<std::vector<float>>(values.begin(), values.end());
    set_paint(ctx, node, [copy, line](Ctx& c, std::int32_t index) { paint_sparkline(c, index, *copy, line); });
    ctx.last_node = node;
}

bool copy_button(Ctx& ctx, std::string_view label, std::string_view text) {
    std::uint32_t id = id_from_label(ctx, label);
    double copied_at = state<CopyState>(ctx, id ^ kCopyStateKey).copied_at;
    bool copied = copied_at > 0 && ctx.time - copied_at < kCopyConfirmSeconds;

    push_id(ctx, id);
    ButtonOptions b;
    b.tooltip = copied ? "Copied" : "Copy";
    bool clicked = icon_button(ctx, copied ? kIconCopied : kIconCopy, b);
    pop_id(ctx);
    if (copied) {
        recolour_glyphs(ctx, ctx.last_node, ctx.theme.palette[kSuccess]);
        lower_repaint_delay(ctx, float(std::max(0.0, copied_at + kCopyConfirmSeconds - ctx.time)) + 0.01f);
    }
    if (clicked) {
        if (ctx.clipboard_hook) ctx.clipboard_hook->set_clipboard_text(std::string(text));
        state<CopyState>(ctx, id ^ kCopyStateKey).copied_at = ctx.time;
    }
    return clicked;
}

} // namespace quorl
