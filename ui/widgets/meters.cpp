#include "ui/widgets/meters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/button.h"
#include "ui/internal.h"
#include "ui/widgets/sparkline.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kGaugeStart = 0.75f * kPi; // bottom left, angles clockwise on screen
constexpr float kGaugeSweep = 1.5f * kPi;
constexpr float kGaugePeriod = 0.4f;
constexpr float kDefaultSparkWidth = 120;
constexpr float kDefaultSparkHeight = 32;
constexpr float kSparkLimit = 1e30f;
constexpr std::string_view kIconCopy = "\xEE\x82\x9E";   // U+E09E
constexpr std::string_view kIconCopied = "\xEE\x81\xAC"; // U+E06C

struct GaugeLook {
    std::optional<std::string> label;
    float value = 0;
};

void paint_gauge(Ctx& ctx, std::int32_t node, const GaugeLook& look) {
    const Node& n = ctx.nodes[std::size_t(node)];
    const auto& p = ctx.theme.palette;
    float e = std::min(n.w, n.h);
    float s = 0.09f * e, r = 0.5f * e - s;
    float cx = n.x + n.w / 2, cy = n.y + n.h / 2;
    arc(ctx, cx, cy, r, kGaugeStart, kGaugeStart + kGaugeSweep, s, p[kTrack]);
    float v = std::clamp(look.value, 0.0f, 1.0f);
    auto cap = [&](float angle, Colour c) { fill_circle(ctx, cx + r * std::cos(angle), cy + r * std::sin(angle), s / 2, c); };
    if (v <= 0.001f) {
        cap(kGaugeStart, p[kTrack]);
    } else {
        Colour c = gauge_colour(ctx, v);
        float end = kGaugeStart + kGaugeSweep * v;
        arc(ctx, cx, cy, r, kGaugeStart, end, s, c);
        cap(kGaugeStart, c);
        cap(end, c);
    }
    float size = 0.2f * e;
    std::string percent = std::to_string(int(std::lround(v * 100))) + "%";
    float h = line_metric(ctx, kFontDisplay, size);
    float w = text_width(ctx, kFontDisplay, size, percent, false);
    draw_text(ctx, kFontDisplay, size, cx - w / 2, cy - 0.55f * h, p[kText], percent, false);
    if (look.label) {
        float small = ctx.theme.sizes[kTextSm];
        float lw = text_width(ctx, kFontRegular, small, *look.label, false);
        draw_text(ctx, kFontRegular, small, cx - lw / 2, cy + 0.45f * h, p[kTextDim], *look.label, false);
    }
}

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

Colour gauge_colour(const Ctx& ctx, float value) {
    const auto& p = ctx.theme.palette;
    if (value > 0.9f) return p[kDanger];
    if (value > 0.75f) return p[kWarning];
    return p[kSolid];
}

void gauge(Ctx& ctx, std::optional<std::string_view> label, float value, float size) {
    std::uint32_t id = id_from_label(ctx, label ? *label : std::string_view("gauge"));
    float shown = animate(ctx, id, std::clamp(value, 0.0f, 1.0f), kGaugePeriod, 0);
    float side = size > 0 ? size : kDefaultGaugeSize;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = fixed(side);
    n.height = fixed(side);
    n.align_self = Align::Natural;
    auto look = std::make_shared<GaugeLook>();
    if (label) look->label = std::string(*label);
    look->value = shown;
    set_paint(ctx, node, [look](Ctx& c, std::int32_t index) { paint_gauge(c, index, *look); });
    ctx.last_node = node;
}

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
