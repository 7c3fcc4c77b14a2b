#include "ui/widgets/panes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ui/internal.h"
#include "ui/widgets/routines.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr std::uint32_t kSplitStackKey = 0x5B1175;

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

std::uint32_t index_id(std::uint32_t parent, std::uint32_t i) {
    std::uint32_t h = parent ^ 0x811C9DC5u;
    for (int k = 0; k < 4; ++k) h = (h ^ ((i >> (8 * k)) & 0xFF)) * 16777619u;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

void ease(Ctx& ctx, float& value, float target, float seconds) {
    if (ctx.theme.motion_scale <= 0 || ctx.frame < 2) {
        value = target;
        return;
    }
    value += (target - value) * (1 - std::exp(-4.6f * ctx.dt / (seconds * ctx.theme.motion_scale)));
    if (std::fabs(value - target) < 0.002f)
        value = target;
    else
        ctx.repaint_requested = true;
}

Size size_of(float value, std::uint8_t kind, Size fallback) {
    return kind == 0 ? fallback : Size{value, SizeKind(std::min<int>(kind - 1, 3))};
}

struct ToggleGroupState {
    std::array<float, kMaxToggleButtons> selection{}, hover{};
    bool initialised = false;
};

struct SplitRecord {
    std::uint32_t id = 0;
    float ratio = 0.5f, min_second = kDefaultPaneMinimum, highlight = 0;
    bool stacked = false;
};

struct SplitStack {
    std::uint64_t frame = 0;
    std::vector<SplitRecord> records;
};

SplitStack& split_stack(Ctx& ctx) {
    SplitStack& s = state<SplitStack>(ctx, kSplitStackKey);
    if (s.frame != ctx.frame) s = SplitStack{ctx.frame, {}};
    return s;
}

struct Highlight {
    float value = 0;
};

std::int32_t open_pane(Ctx& ctx, float weight, float minimum, bool stacked) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.flags |= kClip | kNoMinContent;
    (stacked ? n.height : n.width) = fill(weight);
    (stacked ? n.width : n.height) = fill(1);
    (stacked ? n.min_h : n.min_w) = minimum;
    enter(ctx, node);
    return node;
}

} // namespace

bool toggle_group(Ctx& ctx, std::string_view label, std::span<const std::string_view> labels, std::span<bool> selected,
                  const ToggleGroupStyle& style) {
    const std::size_t n = std::min(labels.size(), selected.size());
    if (n == 0) return false;
    const std::size_t m = std::min<std::size_t>(n, kMaxToggleButtons);
    const std::uint32_t id = id_from_label(ctx, label);
    const auto& pal = ctx.theme.palette;

    SizeIndex height_index = style.size == 1 ? kHeightSm : style.size == 2 ? kHeightLg : kHeightMd;
    float H = ctx.theme.sizes[height_index];
    std::uint8_t theme_density = ctx.theme.density;
    if (theme_density == 0) H -= style.size == 2 ? 8 : 6;
    if (theme_density >= 2) H += 4;
    const float b = H - 6;
    float text_size = (style.size == 1 ? ctx.theme.sizes[kTextSm] : style.size == 2 ? ctx.theme.sizes[kTextLg] - 1
                                                                                     : ctx.theme.sizes[kTextMd]) *
                      ctx.theme.text_scale;
    float icon_size = style.size == 1 ? 14.0f : 16.0f;

    std::int32_t group = new_node(ctx, id);
    {
        Node& g = ctx.nodes[group];
        g.direction = Direction::Row;
        g.align = Align::Center;
        g.gap = 2;
        g.align_self = Align::Natural;
        std::uint8_t d = effective_density(ctx, style.density);
        float pad = d == 0 ? 2.0f : d >= 2 ? 4.0f : 3.0f;
        for (int side = 0; side < 4; ++side)
            g.padding[side] = widget_padding(ctx, pad, kSlotToggleGroup, side, style.padding_overrides, 1);
        for (float& r : g.radii) r = std::min(ctx.theme.sizes[kRadiusSm], H / 2);
        g.background = pal[kSurface];
        g.border_colour = pal[kBorder];
        g.border_width = 1;
    }
    enter(ctx, group);

    bool clicked_any = false;
    const bool first_frame = !state<ToggleGroupState>(ctx, id).initialised;
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint32_t bid = index_id(id, std::uint32_t(i));
        Response r = interact(ctx, bid, kFocusable);
        if (r.clicked) {
            if (style.exclusive)
                for (std::size_t j = 0; j < n; ++j) selected[j] = j == i;
            else
                selected[i] = !selected[i];
            clicked_any = true;
        }
        if (r.focused && r.focus_visible) {
            if (ctx.key_presses[kKeyLeft] && i > 0)
                request_focus(ctx, index_id(id, std::uint32_t(i - 1)));
            else if (ctx.key_presses[kKeyRight] && i + 1 < m)
                request_focus(ctx, index_id(id, std::uint32_t(i + 1)));
        }
        float s, v;
        {
            ToggleGroupState& st = state<ToggleGroupState>(ctx, id);
            if (first_frame) st.selection[i] = selected[i] ? 1.0f : 0.0f;
            ease(ctx, st.selection[i], selected[i] ? 1.0f : 0.0f, 0.18f);
            ease(ctx, st.hover[i], r.hovered ? 1.0f : 0.0f, 0.14f);
            s = st.selection[i];
            v = st.hover[i];
        }
        const bool has_icon = i < style.icons.size() && !style.icons[i].empty();
        const bool square = style.icon_only && has_icon;
        std::int32_t node = new_node(ctx, bid);
        {
            Node& bn = ctx.nodes[node];
            bn.direction = Direction::Row;
            bn.align = Align::Center;
            bn.justify = Justify::Center;
            bn.gap = 6;
            bn.height = fixed(b);
            if (square) {
                bn.width = fixed(b);
            } else {
                bn.padding[kLeft] = widget_padding(ctx, 11, kSlotToggleButton, kLeft, {}, 255);
                bn.padding[kRight] = widget_padding(ctx, 11, kSlotToggleButton, kRight, {}, 255);
            }
            for (float& radius : bn.radii) radius = std::max(0.0f, std::min(ctx.theme.sizes[kRadiusSm] - 3, b / 2));
            Colour hover_tint = pal[kHoverTint];
            hover_tint = with_alpha(hover_tint, std::uint8_t(std::clamp(std::round(float(alpha_of(hover_tint)) * v), 0.0f, 255.0f)));
            bn.background = mix(hover_tint, pal[kPressTint], s);
            bn.flags |= kClick;
        }
        if (r.hovered) set_cursor(ctx, kCursorHand);
        enter(ctx, node);
        Colour c = mix(mix(pal[kTextDim], pal[kText], 0.6f * v), pal[kText], s);
        if (has_icon) {
            std::int32_t glyph = text(ctx, style.icons[i], kFontIcons, icon_size, c, false);
            ctx.nodes[glyph].line_height = 1;
            ctx.nodes[glyph].align_self = Align::Center;
        }
        if (!square) {
            std::int32_t t = text(ctx, visible_label(labels[i]), kFontMedium, text_size, c, false);
            ctx.nodes[t].line_height = 1.3f;
        }
        end_container(ctx);
        if (r.focused && r.focus_visible) {
            Colour ring = pal[kFocusRing];
            ctx.nodes[node].flags |= kPaintAfter;
            set_paint(ctx, node, [ring](Ctx& cx, std::int32_t index) {
                const Node& bn = cx.nodes[std::size_t(index)];
                Radii radii{bn.radii[0] + 2, bn.radii[1] + 2, bn.radii[2] + 2, bn.radii[3] + 2};
                bordered_rect(cx, {bn.x - 2, bn.y - 2, bn.w + 4, bn.h + 4}, radii, 0, ring, 2);
            });
        }
        if (square) {
            ctx.last_interactive_id = bid;
            tooltip(ctx, visible_label(labels[i]));
        }
    }
    state<ToggleGroupState>(ctx, id).initialised = true;
    end_container(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = group;
    return clicked_any;
}

void begin_split(Ctx& ctx, std::string_view label, float& ratio, const SplitOptions& o) {
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t handle = id ^ kSplitHandleKey;
    const float min_first = o.min_first > 0 ? o.min_first : kDefaultPaneMinimum;
    const float min_second = o.min_second > 0 ? o.min_second : kDefaultPaneMinimum;
    Rect r = rect_of(ctx, id);
    const float L = o.stacked ? r.height : r.width;
    Response h = interact(ctx, handle, kDrag);
    if (h.active && ctx.buttons_down[0] && L > 0) {
        float p = o.stacked ? ctx.mouse_y - r.y : ctx.mouse_x - r.x;
        if (min_first + min_second > L)
            ratio = p < min_first ? min_first / L : (L - min_second) / L;
        else
            ratio = p < min_first ? min_first / L : std::min(p, L - min_second) / L;
    }
    bool lit = h.hovered || h.active;
    if (lit) set_cursor(ctx, o.stacked ? kCursorResizeY : kCursorResizeX);
    Highlight& glow = state<Highlight>(ctx, handle);
    ease(ctx, glow.value, lit ? 1.0f : 0.0f, 0.14f);

    split_stack(ctx).records.push_back({id, ratio, min_second, state<Highlight>(ctx, handle).value, o.stacked});

    std::int32_t node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[node];
        n.direction = o.stacked ? Direction::Column : Direction::Row;
        n.width = size_of(o.width, o.width_kind, fill(1));
        n.height = size_of(o.height, o.height_kind, fill(1));
        n.align_self = Align::Stretch;
    }
    enter(ctx, node);
    float clamped = std::clamp(ratio, 0.02f, 0.98f);
    open_pane(ctx, clamped * 1000, min_first, o.stacked);
}

void split_next(Ctx& ctx) {
    SplitStack& stack = split_stack(ctx);
    if (stack.records.empty()) return;
    const SplitRecord rec = stack.records.back();
    end_container(ctx);
    std::int32_t divider = new_node(ctx, rec.id ^ kSplitDividerKey);
    Node& d = ctx.nodes[divider];
    d.background = ctx.theme.palette[kBorder];
    d.width = rec.stacked ? fill(1) : fixed(1);
    d.height = rec.stacked ? fixed(1) : fill(1);
    float clamped = std::clamp(rec.ratio, 0.02f, 0.98f);
    open_pane(ctx, (1 - clamped) * 1000, rec.min_second, rec.stacked);
}

void split_handle(Ctx& ctx, std::uint32_t split_id, float highlight, bool stacked) {
    const std::uint32_t overlay_id = split_id ^ kSplitOverlayKey;
    std::int32_t overlay = new_node(ctx, overlay_id);
    {
        Node& n = ctx.nodes[overlay];
        n.flags |= kOnTop;
        n.width = stacked ? fill(1) : fixed(0);
        n.height = stacked ? fixed(0) : fill(1);
    }
    // The grip needs last frame's divider; a split's first frame has none.
    Rect div = rect_of(ctx, split_id ^ kSplitDividerKey);
    if (div.width <= 0 || div.height <= 0) return;
    Rect over = rect_of(ctx, overlay_id);
    enter(ctx, overlay);
    const std::uint32_t handle = split_id ^ kSplitHandleKey;
    std::int32_t box = stacked ? absolute_box(ctx, handle, div.x - over.x, div.y - over.y - 4, div.width, 9)
                               : absolute_box(ctx, handle, div.x - over.x - 4, div.y - over.y, 9, div.height);
    ctx.nodes[box].flags |= kClick;
    set_paint(ctx, box, divider_paint(highlight, stacked));
    end_container(ctx);
}

void end_split(Ctx& ctx) {
    SplitStack& stack = split_stack(ctx);
    if (stack.records.empty()) return;
    const SplitRecord rec = stack.records.back();
    stack.records.pop_back();
    end_container(ctx); // the second pane
    split_handle(ctx, rec.id, rec.highlight, rec.stacked);
    end_container(ctx); // the split
}

} // namespace quorl
