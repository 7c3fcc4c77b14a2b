// Node painting: one walk over a laid-out tree that turns each node's
// shadow, background, border, text, custom paint and scroll indicators into
// painter calls, keeps the clip and layer stacks in step with the tree, and
// records the hit rectangles the next frame's hover resolution reads.
#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kFadeBandMax = 36;
constexpr float kFadeBandShareY = 0.2f;
constexpr float kFadeBandShareX = 0.15f;
constexpr float kScrollBarHitWidth = kScrollBarBand;
constexpr float kMinThumb = 28;
constexpr float kPinnedBarShare = 0.7f; // a pinned bar's strength at rest
constexpr float kEdgeLightSmall = 0.06f; // elevation 1
constexpr float kEdgeLightLarge = 0.08f;
constexpr float kFitSlack = 0.5f; // text this much wider than its box is not cut

struct Box {
    float x, y, w, h;
};

Box intersect(Box a, Box b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A logical rectangle through the top layer-stack entry.
Box through_layer(const Ctx& ctx, Box r) {
    const LayerEntry& l = ctx.layer_stack.back();
    float s = ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f;
    return {(l.offset_x + r.x * s * l.scale) / s, (l.offset_y + r.y * s * l.scale) / s, r.w * l.scale, r.h * l.scale};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Radii radii_of(const Node& n) { return {n.radii[0], n.radii[1], n.radii[2], n.radii[3]}; }

void add_hit(Ctx& ctx, Box r, std::uint32_t id, std::uint32_t flags) {
    if (r.w > 0 && r.h > 0) ctx.hits.push_back({r.x, r.y, r.w, r.h, id, flags, ctx.current_layer});
}

// A one-line text node can be narrower than its text only when the layout
// shrank it, or a fixed width or a maximum bounds it; only then is the text
// measured again.
bool may_be_cut(const Node& n) {
    return n.w + kFitSlack < n.pref_w || n.width.kind == SizeKind::Fixed || n.max_w < kNoMaximum;
}

// The width a one-line text node's text takes in its box, in the node's
// units; 0 for wrapped or many-line texts (their lines are never cut by a
// side clip alone).
float clipped_text_width(Ctx& ctx, const Node& n) {
    if (n.flags & kWrapText) return 0;
    std::string_view all = std::string_view(ctx.text_arena).substr(n.text_start, n.text_length);
    if (all.find('\n') != std::string_view::npos) return 0;
    return std::min(n.w, text_width(ctx, n.font, n.font_size, all, (n.flags & kTabular) != 0));
}

// Answers the width the whole text needs when it had to be cut, else 0.
float draw_node_text(Ctx& ctx, std::int32_t index) {
    float cut = 0;
    const Node& n = ctx.nodes[index];
    const TextPaintFn* saved = ctx.text_paint;
    if (n.text_paint_callback >= 0) ctx.text_paint = &ctx.text_paint_callbacks[n.text_paint_callback];
    ctx.text_slanted = (n.flags & kSlanted) != 0;
    float size = n.font_size;
    float lh = size * n.line_height;
    float metric = line_metric(ctx, n.font, size);
    bool tabular = (n.flags & kTabular) != 0;
    std::string_view all = std::string_view(ctx.text_arena).substr(n.text_start, n.text_length);
    auto draw_line = [&](std::uint32_t i, std::uint32_t start, std::uint32_t end, float width) {
        float y = n.y + float(i) * lh + (lh - metric) / 2;
        float x = n.x;
        if (n.text_align == TextAlign::Centre) x = n.x + (n.w - width) / 2;
        if (n.text_align == TextAlign::Right) x = n.x + n.w - width;
        if (width > n.w && !(n.flags & kWrapText)) x = n.x;
        ctx.text_paint_base = n.text_start + start;
        ctx.text_paint_line_y = y;
        draw_text(ctx, n.font, size, x, y, n.text_colour, all.substr(start, end - start), tabular);
    };
    if (n.flags & kWrapText) {
        for (std::uint32_t i = 0; i < n.lines_count; ++i) {
            const WrappedLine& line = ctx.wrapped_lines[n.lines_first + i];
            float width = line.width;
            if (tabular && n.text_align != TextAlign::Left)
                width = text_width(ctx, n.font, size, all.substr(line.start, line.end - line.start), true);
            draw_line(i, line.start, line.end, width);
        }
    } else if (all.find('\n') == std::string_view::npos && may_be_cut(n)) {
        // One line in a box narrower than the text: cut with an ellipsis.
        float width = text_width(ctx, n.font, size, all, tabular);
        if (width > n.w + kFitSlack) {
            float y = n.y + (lh - metric) / 2;
            ctx.text_paint_base = n.text_start;
            ctx.text_paint_line_y = y;
            draw_cut_text(ctx, n.font, size, n.x, y, n.w, n.text_colour, all, tabular, width);
            cut = width;
        } else {
            draw_line(0, 0, std::uint32_t(all.size()), width);
        }
    } else {
        std::uint32_t start = 0, i = 0;
        for (;;) {
            std::size_t lf = all.find('\n', start);
            auto end = std::uint32_t(lf == std::string_view::npos ? all.size() : lf);
            bool needs_width = n.text_align != TextAlign::Left;
            float width = needs_width ? text_width(ctx, n.font, size, all.substr(start, end - start), tabular) : 0;
            draw_line(i++, start, end, width);
            if (lf == std::string_view::npos) break;
            start = end + 1;
        }
    }
    ctx.text_paint = saved;
    ctx.text_slanted = false;
    return cut;
}

void draw_scroll_indicators(Ctx& ctx, const Node& n, Box clip) {
    const ScrollState& st = state<ScrollState>(ctx, n.id);
    Box v{n.x, n.y, n.w, n.h};
    float overflow_y = st.content_height - v.h;
    float overflow_x = st.content_width - v.w;
    Colour fade = st.fade_rgb & 0x00FFFFFFu;

    if (st.fade_alpha > 0 && overflow_y > 0.5f) {
        float band = std::min(kFadeBandMax, kFadeBandShareY * v.h);
        float top_a = clamp01(st.offset_y / band) * float(st.fade_alpha);
        float bottom_a = clamp01((overflow_y - st.offset_y) / band) * float(st.fade_alpha);
        gradient_rect(ctx, {v.x, v.y, v.w, band}, {n.radii[0], n.radii[1], 0, 0},
                      with_alpha(fade, std::uint8_t(top_a)), with_alpha(fade, 0));
        gradient_rect(ctx, {v.x, v.y + v.h - band, v.w, band}, {0, 0, n.radii[2], n.radii[3]},
                      with_alpha(fade, 0), with_alpha(fade, std::uint8_t(bottom_a)));
    }
    if (st.fade_alpha > 0 && overflow_x > 0.5f && (n.flags & kScrollX)) {
        // Horizontal bands as a mesh of six alpha steps each.
        float band = std::min(kFadeBandMax, kFadeBandShareX * v.w);
        float left_a = clamp01(st.offset_x / band) * float(st.fade_alpha);
        float right_a = clamp01((overflow_x - st.offset_x) / band) * float(st.fade_alpha);
        for (int side = 0; side < 2; ++side) {
            float a = side == 0 ? left_a : right_a;
            constexpr int kSteps = 6;
            for (int k = 0; k < kSteps; ++k) {
                float part = band / kSteps;
                float x = side == 0 ? v.x + float(k) * part : v.x + v.w - float(k + 1) * part;
                float alpha = a * (1.0f - (float(k) + 0.5f) / kSteps);
                fill_rect(ctx, {x, v.y, part, v.h}, {}, with_alpha(fade, std::uint8_t(alpha)));
            }
        }
    }
    if (overflow_y > 0.5f) {
        Box hit = intersect({v.x + v.w - kScrollBarHitWidth, v.y, kScrollBarHitWidth, v.h}, clip);
        add_hit(ctx, hit, n.id ^ kScrollBarKey, kClick);
        if (st.bar_visibility > 0.01f) {
            bool lit = st.bar_hovered || st.bar_dragging;
            float width = lit ? 8.0f : 6.0f;
            float thumb = std::max(kMinThumb, v.h * v.h / std::max(st.content_height, 1.0f));
            float y = v.y + 3 + (v.h - thumb - 6) * clamp01(st.offset_y / overflow_y);
            Colour text = ctx.theme.palette[kText];
            float alpha = float(alpha_of(text)) * (lit ? 0.38f : 0.26f) * st.bar_visibility;
            fill_rect(ctx, {v.x + v.w - width - 3, y, width, thumb}, Radii::all(width / 2),
                      with_alpha(text, std::uint8_t(std::clamp(alpha, 0.0f, 255.0f))));
        }
    }
    if ((n.flags & kScrollX) && overflow_x > 0.5f) {
        Box hit = intersect({v.x, v.y + v.h - kScrollBarHitWidth, v.w, kScrollBarHitWidth}, clip);
        add_hit(ctx, hit, n.id ^ kScrollBarXKey, kClick);
        // A pinned bar never fades out: it is what says there is more to the side.
        float shown = st.bar_x_pinned ? std::max(st.bar_visibility, kPinnedBarShare) : st.bar_visibility;
        if (shown > 0.01f) {
            bool lit = st.bar_x_hovered || st.bar_x_dragging;
            float height = lit ? 8.0f : 6.0f;
            float thumb = std::max(kMinThumb, v.w * v.w / std::max(st.content_width, 1.0f));
            float x = v.x + 3 + (v.w - thumb - 6) * clamp01(st.offset_x / overflow_x);
            Colour text = ctx.theme.palette[kText];
            float alpha = float(alpha_of(text)) * (lit ? 0.38f : 0.26f) * shown;
            fill_rect(ctx, {x, v.y + v.h - 3 - height, thumb, height}, Radii::all(height / 2),
                      with_alpha(text, std::uint8_t(std::clamp(alpha, 0.0f, 255.0f))));
        }
    }
}

// A node with an area that the clip shows nothing of is not painted, nor are
// its children. The rows are tested first: in a long list most nodes lie
// above or below the clip, and their columns need no arithmetic then.
// The layer nodes are drawn through and the scale, read once for a run of
// siblings rather than once a node.
struct ClipView {
    LayerEntry layer;
    float scale;
};

ClipView clip_view(const Ctx& ctx) { return {ctx.layer_stack.back(), ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f}; }

bool clipped_away(const ClipView& view, const Node& m, Box clip) {
    if (m.flags & kLayerRoot) return false;
    if (m.w == 0 || m.h == 0) return false;
    const LayerEntry& l = view.layer;
    const float s = view.scale;
    // A node's own translation moves it before it is painted (a header kept
    // at the top of a scrolled list is laid out far above the clip).
    const float y = (l.offset_y + (m.y + m.translate_y) * s * l.scale) / s, h = m.h * l.scale;
    if (std::max(0.0f, std::min(y + h, clip.y + clip.h) - std::max(y, clip.y)) <= 0) return true;
    const float x = (l.offset_x + (m.x + m.translate_x) * s * l.scale) / s, w = m.w * l.scale;
    return std::max(0.0f, std::min(x + w, clip.x + clip.w) - std::max(x, clip.x)) <= 0;
}

// Whether a node starts at or below the clip's bottom edge, measured as
// `clipped_away` measures it; in a column of ordered children every later
// child does too.
bool below_clip(const ClipView& view, const Node& m, Box clip) {
    const LayerEntry& l = view.layer;
    const float s = view.scale;
    return (l.offset_y + m.y * s * l.scale) / s >= clip.y + clip.h;
}

void paint_box(Ctx& ctx, std::int32_t index, Box clip) {
    if (clipped_away(clip_view(ctx), ctx.nodes[index], clip)) return;
    const Node n = ctx.nodes[index]; // a copy: paint callbacks may add nodes
    Box r{n.x, n.y, n.w, n.h};

    // The disabled look dims a subtree once, at its top.
    const bool dims = (n.flags & kDisabledLook) && ctx.dimmed_paint_depth == 0;
    const float opacity = dims ? n.opacity * kDisabledOpacity : n.opacity;
    if (dims) ++ctx.dimmed_paint_depth;
    bool pushed_layer = false;
    if (opacity < 0.999f || n.scale != 1 || n.translate_x != 0 || n.translate_y != 0) {
        const LayerEntry parent = ctx.layer_stack.back();
        float s = ctx.ui_scale;
        float lx = (n.x + n.w / 2) * s * (1 - n.scale) + n.translate_x * s;
        float ly = (n.y + n.h / 2) * s * (1 - n.scale) + n.translate_y * s;
        pushed_layer = push_layer(ctx, parent.scale * n.scale, parent.offset_x + parent.scale * lx,
                                  parent.offset_y + parent.scale * ly, parent.opacity * opacity);
    }

    if (n.flags & (kClick | kScrollX | kScrollY | kOpaque | kHoverArea)) {
        Box hit = (n.flags & kOpaque) ? r : intersect(through_layer(ctx, r), clip);
        add_hit(ctx, hit, n.id, n.flags);
    }

    Rect rect{r.x, r.y, r.w, r.h};
    Radii radii = radii_of(n);
    if (n.blur_radius > 0)
        blur_region(ctx, rect, n.blur_radius, *std::max_element(n.radii, n.radii + 4));

    if (n.elevation != 0 && n.shadow_strength > 0) {
        const ShadowLevel& level = ctx.theme.shadows[n.elevation == 1 ? kShadowSm : n.elevation == 2 ? kShadowMd : kShadowLg];
        for (int layer = 1; layer >= 0; --layer) {
            const ShadowLayer& s = level[layer];
            if (s.opacity <= 0) continue;
            auto alpha = std::uint8_t(std::clamp(s.opacity * 255 * n.shadow_strength, 0.0f, 255.0f));
            shadow_rect(ctx, rect, radii, s.blur, s.spread, 0, s.offset_y, rgba(0, 0, 0, alpha));
        }
    }

    bool border_later = (n.flags & kClip) && alpha_of(n.border_colour) > 0 && n.border_width > 0;
    bool background_visible = alpha_of(n.background) > 0;
    bool border_visible = alpha_of(n.border_colour) > 0 && n.border_width > 0;
    if (!border_later && (background_visible || border_visible))
        bordered_rect(ctx, rect, radii, n.background, n.border_colour, n.border_width);
    else if (border_later && background_visible)
        fill_rect(ctx, rect, radii, n.background);
    if ((background_visible || border_visible) && n.elevation != 0 && alpha_of(n.background) > 200 && ctx.dark)
        edge_highlight(ctx, rect, radii, n.elevation == 1 ? kEdgeLightSmall : kEdgeLightLarge);

    if (n.paint_callback >= 0 && !(n.flags & kPaintAfter)) {
        PaintFn paint = ctx.paint_callbacks[n.paint_callback];
        paint(ctx, index);
    }

    if (n.flags & kTextNode) {
        const Box placed = through_layer(ctx, r);
        const Box shown = intersect(placed, clip);
        const bool seen = shown.w > 0 && shown.h > 0;
        if (seen) ctx.painted_texts.push_back({shown.x, shown.y, shown.w, shown.h, n.text_start, n.text_length});
        ctx.painting_node_text = true;
        const float cut = draw_node_text(ctx, index);
        ctx.painting_node_text = false;
        if (seen && cut <= 0 && shown.w + kFitSlack < placed.w) {
            // A clip at a side (a card's edge) hides part of the box: the
            // text counts as cut when it reaches into the hidden part.
            if (const float edge = clipped_text_width(ctx, n); edge > 0) {
                const float start = n.text_align == TextAlign::Centre  ? placed.x + (placed.w - edge * placed.w / n.w) / 2
                                    : n.text_align == TextAlign::Right ? placed.x + placed.w - edge * placed.w / n.w
                                                                       : placed.x;
                const float end = start + edge * placed.w / n.w;
                if (start + kFitSlack < shown.x || end > shown.x + shown.w + kFitSlack)
                    ctx.painted_texts.back().cut_width = edge * placed.w / n.w;
            }
        }
        if (cut > 0 && seen) {
            ctx.painted_texts.back().cut_width = cut * placed.w / std::max(n.w, 1.0f);
            remember_cut_text(ctx, {r.x, r.y, r.w, r.h},
                              std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
        }
    }

    Box child_clip = clip;
    bool pushed_clip = false;
    if (n.flags & (kScrollX | kScrollY | kClip)) {
        Rect grown{r.x - n.clip_outset_x + n.clip_cut_left, r.y - n.clip_outset_y,
                   std::max(0.0f, r.w + 2 * n.clip_outset_x - n.clip_cut_left), r.h + 2 * n.clip_outset_y};
        if (ctx.clip_stack.size() < std::size_t(kMaxClips)) {
            push_clip(ctx, grown);
            pushed_clip = true;
        }
        child_clip = intersect(clip, through_layer(ctx, {grown.x, grown.y, grown.width, grown.height}));
    }

    for (std::int32_t c = n.first_absolute; c >= 0; c = ctx.nodes[c].next_sibling) paint_box(ctx, c, child_clip);
    // Children the clip hides are passed over here, without a call each:
    // most rows of a long list are.
    bool any_on_top = false;
    ClipView view = clip_view(ctx);
    const bool ordered = (n.solver_marks & kOrderedChildren) && view.layer.scale > 0 && view.scale > 0;
    for (std::int32_t c = n.first_child; c >= 0; c = ctx.nodes[c].next_sibling) {
        const Node& child = ctx.nodes[c];
        if (child.flags & kOnTop) {
            any_on_top = true;
        } else if (!clipped_away(view, child, child_clip)) {
            paint_box(ctx, c, child_clip);
            view = clip_view(ctx);
        } else if (ordered && below_clip(view, child, child_clip)) {
            break;
        }
    }
    if (any_on_top)
        for (std::int32_t c = n.first_child; c >= 0; c = ctx.nodes[c].next_sibling)
            if (ctx.nodes[c].flags & kOnTop) paint_box(ctx, c, child_clip);

    if (pushed_clip) pop_clip(ctx);
    if (border_later) bordered_rect(ctx, rect, radii, 0, n.border_colour, n.border_width);
    if (n.paint_callback >= 0 && (n.flags & kPaintAfter)) {
        PaintFn paint = ctx.paint_callbacks[n.paint_callback];
        paint(ctx, index);
    }
    if (n.flags & (kScrollX | kScrollY)) draw_scroll_indicators(ctx, n, clip);
    if (pushed_layer) pop_layer(ctx);
    if (dims) --ctx.dimmed_paint_depth;
}

} // namespace

void paint_node(Ctx& ctx, std::int32_t node, float clip_x, float clip_y, float clip_w, float clip_h) {
    paint_box(ctx, node, {clip_x, clip_y, clip_w, clip_h});
}

} // namespace quorl
