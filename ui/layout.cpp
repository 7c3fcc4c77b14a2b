// Declaring the frame's layout tree: containers, text runs, spacers,
// separators, canvases, absolute boxes, layer roots and scroll containers.
#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/quorl.h"
#include "ui/scroll.h"

namespace quorl {
namespace {

// Markers resolve against the palette now; an index past 34 is transparent.
Colour resolve_style_colour(const Ctx& ctx, Colour c) {
    if (!is_theme_marker(c)) return c;
    std::uint8_t index = red_of(c);
    return index <= kLastMarkerIndex ? ctx.theme.palette[index] : 0;
}

std::int32_t append_node(Ctx& ctx, std::uint32_t id) {
    // Copied from a made node: value-initialising one zeroes it first
    // (a slow string store for a few hundred bytes) and then sets the
    // fields whose default is not zero.
    static const Node kFreshNode{};
    ctx.nodes.push_back(kFreshNode);
    auto index = std::int32_t(ctx.nodes.size() - 1);
    ctx.nodes[index].id = id;
    if (ctx.disabled_depth > 0) ctx.nodes[index].flags |= kDisabledLook;
    ctx.last_node = index;
    return index;
}

float side_padding(const Style& s, int side, float own, float axis) {
    if (s.padding_override[side]) return *s.padding_override[side];
    if (own > 0) return own;
    if (axis > 0) return axis;
    if (s.padding > 0) return s.padding;
    return 0;
}

void apply_style(Ctx& ctx, Node& n, const Style& s) {
    n.direction = s.direction;
    n.width = s.width;
    n.height = s.height;
    if (s.min_width > 0) n.min_w = s.min_width;
    if (s.max_width > 0) n.max_w = s.max_width;
    if (s.min_height > 0) n.min_h = s.min_height;
    if (s.max_height > 0) n.max_h = s.max_height;
    n.padding[kTop] = side_padding(s, kTop, s.padding_top, s.padding_y);
    n.padding[kRight] = side_padding(s, kRight, s.padding_right, s.padding_x);
    n.padding[kBottom] = side_padding(s, kBottom, s.padding_bottom, s.padding_y);
    n.padding[kLeft] = side_padding(s, kLeft, s.padding_left, s.padding_x);
    n.gap = s.gap;
    n.grid_columns = s.grid_columns;
    if (s.grid_cell_width > 0) n.grid_cell_width = s.grid_cell_width;
    for (int i = 0; i < 4; ++i) n.radii[i] = s.corner_radii[i] > 0 ? s.corner_radii[i] : s.corner_radius;
    n.background = resolve_style_colour(ctx, s.background);
    Colour border = s.border_colour;
    if (!is_theme_marker(border) && alpha_of(border) == 0) border = ctx.theme.palette[kBorder];
    n.border_colour = resolve_style_colour(ctx, border);
    n.border_width = s.border_width;
    n.shadow_strength = 1.0f;
    if (s.opacity > 0) n.opacity = s.opacity;
    if (s.direction == Direction::Row && s.wrap) n.flags |= kWrap;
    if (s.clip) n.flags |= kClip;
    n.elevation = s.elevation;
    n.align = s.align;
    n.justify = s.justify;
}

void push_container(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

Direction parent_direction(const Ctx& ctx) {
    if (ctx.parent_stack.empty()) return Direction::Column;
    return ctx.nodes[ctx.parent_stack.back()].direction;
}

} // namespace

Node& node_at(Ctx& ctx, std::int32_t index) { return ctx.nodes.at(std::size_t(index)); }

std::int32_t open_child(Ctx& ctx, std::uint32_t id) {
    std::int32_t node = new_node(ctx, id);
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
    return node;
}

std::int32_t new_node(Ctx& ctx, std::uint32_t id) {
    std::int32_t index = append_node(ctx, id);
    if (ctx.parent_stack.empty()) return index;
    std::int32_t parent = ctx.parent_stack.back();
    Node& p = ctx.nodes[parent];
    ctx.nodes[index].parent = parent;
    if (p.last_child < 0)
        p.first_child = index;
    else
        ctx.nodes[p.last_child].next_sibling = index;
    p.last_child = index;
    ++p.child_count;
    return index;
}

std::uint32_t open_node(Ctx& ctx, const Style& style) {
    std::uint32_t id = style.label ? id_from_label(ctx, *style.label) : 0;
    if (!style.scroll_x && !style.scroll_y) {
        std::int32_t node = new_node(ctx, id);
        apply_style(ctx, ctx.nodes[node], style);
        push_container(ctx, node);
        return id;
    }
    if (id == 0) id = auto_id(ctx);
    scroll_container(ctx, id, style, style.scroll_x);
    return id;
}

std::uint32_t column(Ctx& ctx, Style style) {
    style.direction = Direction::Column;
    return open_node(ctx, style);
}

std::uint32_t row(Ctx& ctx, Style style) {
    style.direction = Direction::Row;
    return open_node(ctx, style);
}

void begin_disabled(Ctx& ctx, bool disabled) {
    if (ctx.disabled_scopes.size() >= std::size_t(kMaxDisabledScopes)) return;
    ctx.disabled_scopes.push_back(disabled);
    if (disabled) ++ctx.disabled_depth;
}

void end_container(Ctx& ctx, bool had_disabled_scope) {
    if (had_disabled_scope && !ctx.disabled_scopes.empty()) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    if (!ctx.parent_stack.empty()) ctx.parent_stack.pop_back();
}

std::int32_t spacer(Ctx& ctx, float size) {
    bool in_row = parent_direction(ctx) == Direction::Row;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    (in_row ? n.width : n.height) = fixed(size);
    (in_row ? n.height : n.width) = fixed(0);
    n.align_self = Align::Start;
    return node;
}

std::int32_t fill_spacer(Ctx& ctx) {
    bool in_row = parent_direction(ctx) == Direction::Row;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    (in_row ? n.width : n.height) = fill(1);
    return node;
}

std::int32_t separator(Ctx& ctx) {
    bool in_row = parent_direction(ctx) == Direction::Row;
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.width = in_row ? fixed(1) : fill();
    n.height = in_row ? fill() : fixed(1);
    n.background = ctx.theme.palette[kBorder];
    n.align_self = Align::Stretch;
    return node;
}

std::int32_t text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                  bool wrap) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.text_start = std::uint32_t(ctx.text_arena.size());
    n.text_length = std::uint32_t(bytes.size());
    ctx.text_arena.append(bytes);
    n.flags |= kTextNode | (wrap ? kWrapText : 0u);
    n.font = font;
    n.font_size = size;
    n.text_colour = resolve_style_colour(ctx, colour);
    return node;
}

std::int32_t text_line(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour, bool wrap,
                       float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, wrap);
    ctx.nodes[std::size_t(node)].line_height = line_height;
    return node;
}

std::int32_t icon_line(Ctx& ctx, std::string_view glyph, float size, Colour colour) {
    std::int32_t node = text_line(ctx, glyph, kFontIcons, size, colour, false, 1.0f);
    ctx.nodes[std::size_t(node)].align_self = Align::Center;
    return node;
}

std::int32_t absolute_box(Ctx& ctx, std::uint32_t id, float x, float y, float width, float height) {
    std::int32_t node = append_node(ctx, id);
    Node& n = ctx.nodes[node];
    n.flags |= kAbsolute;
    n.abs_x = x;
    n.abs_y = y;
    n.width = fixed(width);
    n.height = fixed(height);
    if (!ctx.parent_stack.empty()) {
        std::int32_t parent = ctx.parent_stack.back();
        n.parent = parent;
        Node& p = ctx.nodes[parent];
        if (p.last_absolute < 0)
            p.first_absolute = node;
        else
            ctx.nodes[p.last_absolute].next_sibling = node;
        p.last_absolute = node;
    }
    return node;
}

std::int32_t open_layer(Ctx& ctx, std::uint32_t layer_id, std::uint32_t order_key,
                        std::uint32_t anchor_id, std::uint8_t placement, float gap) {
    std::int32_t node = append_node(ctx, 0);
    Node& n = ctx.nodes[node];
    n.flags |= kLayerRoot;
    n.layer_id = layer_id;
    n.layer_order = order_key;
    n.layer_anchor = anchor_id;
    n.placement = placement;
    n.layer_gap = gap;
    n.layer_sequence = std::uint32_t(ctx.layer_roots.size());
    ctx.layer_roots.push_back(node);
    push_container(ctx, node);
    if (ctx.layer_id_stack.size() < std::size_t(kMaxLayerIds)) ctx.layer_id_stack.push_back(ctx.current_layer);
    ctx.current_layer = layer_id;
    return node;
}

std::uint32_t canvas(Ctx& ctx, std::uint32_t id, Size width, Size height, PaintFn paint, bool on_top) {
    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[node];
    n.width = width;
    n.height = height;
    n.flags |= kPaintAfter | kClick | (on_top ? kOnTop : 0u);
    if (paint) set_paint(ctx, node, std::move(paint));
    ctx.last_interactive_id = id;
    return id;
}

void set_paint(Ctx& ctx, std::int32_t node, PaintFn paint) {
    ctx.paint_callbacks.push_back(std::move(paint));
    node_at(ctx, node).paint_callback = std::int32_t(ctx.paint_callbacks.size() - 1);
}

void set_text_paint(Ctx& ctx, std::int32_t node, TextPaintFn paint) {
    ctx.text_paint_callbacks.push_back(std::move(paint));
    node_at(ctx, node).text_paint_callback = std::int32_t(ctx.text_paint_callbacks.size() - 1);
}

void scroll_to(Ctx& ctx, std::string_view label, float y) {
    state<ScrollState>(ctx, id_from_label(ctx, label)).target_y = std::max(0.0f, y);
}

} // namespace quorl
