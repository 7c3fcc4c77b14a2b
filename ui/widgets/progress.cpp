#include "ui/widgets/progress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/widgets/labels.h"

namespace quorl {
namespace {

constexpr float kDefaultBarHeight = 6;
constexpr float kProgressPeriod = 0.4f;     // seconds of the fill's spring
constexpr float kSlideRate = 0.75f;         // indeterminate sweeps per second
constexpr float kSegmentShare = 0.35f;      // of the bar's width
constexpr float kDefaultSkeletonHeight = 14;
constexpr float kSkeletonPeriod = 1.6f;     // seconds per shimmer pass
constexpr float kMinShimmerBand = 80;
constexpr float kDefaultBusySize = 20;

float fract(double v) { return float(v - std::floor(v)); }

Radii all_radii(float r) { return Radii::all(r); }

} // namespace

std::string percent_text(float value) {
    return std::to_string(static_cast<long long>(value * 100 + 0.5f)) + "%";
}

void paint_progress(Ctx& ctx, std::int32_t node, const ProgressPaint& look) {
    const Node& n = ctx.nodes[std::size_t(node)];
    Rect box{n.x, n.y, n.w, n.h};
    Radii radii = all_radii(n.h / 2);
    fill_rect(ctx, box, radii, look.track);
    if (look.indeterminate) {
        float p = fract(look.now * kSlideRate);
        float e = (3 - 2 * p) * p * p;
        float s = kSegmentShare * n.w;
        push_clip(ctx, box);
        fill_rect(ctx, {n.x - s + (n.w + s) * e, n.y, s, n.h}, radii, look.fill);
        pop_clip(ctx);
        ctx.repaint_requested = true;
    } else if (look.value > 0) {
        fill_rect(ctx, {n.x, n.y, std::max(n.h, n.w * std::min(look.value, 1.0f)), n.h}, radii, look.fill);
    }
}

std::int32_t progress_bar(Ctx& ctx, float value, const ProgressOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t base = id_from_label(ctx, options.label.empty() ? std::string_view("progress") : options.label);
    std::uint32_t id = salted_hash(base, {std::uint32_t(ctx.nodes.size())});
    float shown = animate(ctx, id, std::clamp(value, 0.0f, 1.0f), kProgressPeriod, 0);

    bool with_header = !options.label.empty() || options.show_percent;
    std::optional<Size> width = size_from_kind(options.width, options.width_kind);
    if (with_header) {
        Style s;
        s.gap = 8;
        s.width = width.value_or(fit());
        column(ctx, s);
        Style header;
        header.width = fill();
        row(ctx, header);
        float size = text_size(ctx, kTextMd);
        if (!options.label.empty())
            text_node(ctx, visible_label(options.label), kFontMedium, size, p[kText], false, 1.3f);
        fill_spacer(ctx);
        if (options.show_percent && !options.indeterminate) {
            std::int32_t t = text_node(ctx, percent_text(value), kFontRegular, size, p[kTextDim], false, 1.3f);
            ctx.nodes[t].flags |= kTabular;
        }
        end_container(ctx);
    }
    std::int32_t bar = new_node(ctx, 0);
    Node& n = ctx.nodes[bar];
    n.height = fixed(options.height > 0 ? options.height : kDefaultBarHeight);
    if (!with_header && width) {
        n.width = *width;
        n.align_self = Align::Natural;
    } else {
        n.width = fill();
        n.align_self = Align::Stretch;
    }
    ProgressPaint look{ctx.time, p[kTrack], options.tone == 0 ? p[kSolid] : tone_colour(ctx, options.tone), shown,
                       options.indeterminate};
    set_paint(ctx, bar, [look](Ctx& c, std::int32_t index) { paint_progress(c, index, look); });
    if (options.indeterminate) ctx.repaint_requested = true;
    if (with_header) end_container(ctx);
    ctx.last_node = bar;
    return bar;
}

void paint_skeleton(Ctx& ctx, std::int32_t node, const SkeletonPaint& look) {
    const Node& n = ctx.nodes[std::size_t(node)];
    Rect box{n.x, n.y, n.w, n.h};
    fill_rect(ctx, box, {n.radii[0], n.radii[1], n.radii[2], n.radii[3]}, look.base);
    if (!look.animated) return;
    float p = fract(look.now / kSkeletonPeriod);
    float f = std::max(kMinShimmerBand, 0.4f * n.w);
    float left = n.x - f + (2 * f + n.w) * p;
    Colour clear = with_alpha(look.highlight, 0);
    float top = n.y, bottom = n.y + n.h, middle = left + f / 2, right = left + f;
    MeshVertex v[6] = {{left, top, clear},     {middle, top, look.highlight}, {right, top, clear},
                       {left, bottom, clear},  {middle, bottom, look.highlight}, {right, bottom, clear}};
    std::uint32_t indices[12] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    push_clip(ctx, box);
    mesh(ctx, v, indices);
    pop_clip(ctx);
    ctx.repaint_requested = true;
}

std::int32_t skeleton(Ctx& ctx, float width, std::uint8_t width_kind, float height) {
    const auto& p = ctx.theme.palette;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    if (width_kind == 0) {
        n.width = fill();
    } else {
        n.width = size_from_kind(width, width_kind).value_or(fill());
        if (width_kind != 1) n.align_self = Align::Natural;
    }
    float h = height > 0 ? height : kDefaultSkeletonHeight;
    n.height = fixed(h);
    for (float& radius : n.radii) radius = std::min(8.0f, h / 2);
    SkeletonPaint look{ctx.time, p[kPressTint], scale_alpha(p[kText], ctx.dark ? 0.06f : 0.05f),
                       ctx.theme.motion_scale > 0};
    set_paint(ctx, node, [look](Ctx& c, std::int32_t index) { paint_skeleton(c, index, look); });
    if (look.animated) ctx.repaint_requested = true;
    ctx.last_node = node;
    return node;
}

std::int32_t spinner(Ctx& ctx, float size, Colour colour) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = fixed(size);
    n.height = fixed(size);
    Colour c0 = given_colour(ctx, colour, ctx.theme.palette[kTextDim]);
    set_paint(ctx, node, [c0](Ctx& c, std::int32_t index) {
        const Node& m = c.nodes[std::size_t(index)];
        float side = std::min(m.w, m.h);
        float r = side / 2 - 1;
        float width = std::max(1.5f, 0.22f * side / 2);
        arc_spinner(c, m.x + m.w / 2, m.y + m.h / 2, r, width, c0);
    });
    ctx.repaint_requested = true;
    ctx.last_node = node;
    return node;
}

std::int32_t busy_spinner(Ctx& ctx, float size) {
    return spinner(ctx, size > 0 ? size : kDefaultBusySize, ctx.theme.palette[kTextDim]);
}

} // namespace quorl
