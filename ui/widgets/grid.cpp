#include "ui/widgets/grid.h"

#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr std::uint32_t kGridContextId = 0x6A1DC0DE; // the open grid's record
constexpr float kDefaultColumn = 150;
constexpr float kDefaultRow = 40;
constexpr float kUnknownViewport = 400;
constexpr float kMinGridHeight = 120;
constexpr float kHandleWidth = 12;
constexpr std::string_view kIconDescending = "\xEE\x81\x82"; // U+E042
constexpr std::string_view kIconAscending = "\xEE\x81\x8A";  // U+E04A
constexpr std::string_view kIconUnsorted = "\xEE\x88\x91";   // U+E211

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

Colour alpha_times(Colour c, float k) {
    return with_alpha(c, std::uint8_t(std::clamp(float(alpha_of(c)) * k + 0.5f, 0.0f, 255.0f)));
}

GridContext& open_grid(Ctx& ctx) { return state<GridContext>(ctx, kGridContextId); }

Size size_of(float value, std::uint8_t kind) {
    if (kind == 0) return fill(1);
    return Size{value, SizeKind(std::min<std::uint8_t>(kind - 1, 3))};
}

Justify justify_of(std::uint8_t alignment) {
    return alignment == 1 ? Justify::Center : alignment == 2 ? Justify::End : Justify::Start;
}

float cell_padding(const Ctx& ctx) { return scale_for_density(12, ctx.theme.density); }

// A cell the pinned column covers from the left by `covered` of its `width`:
// the covered part is not drawn, and the content starts where the cell comes
// out from under the pin, so the band still in view shows its value.
void cut_under_pin(Node& n, float covered, float width) {
    n.clip_cut_left = covered;
    if (covered > 0 && covered < width) n.padding[kLeft] += covered;
}

void baseline(Ctx& ctx, std::int32_t node, Colour colour) {
    ctx.nodes[std::size_t(node)].flags |= kPaintAfter;
    set_paint(ctx, node, [colour](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        fill_rect(c, {n.x, n.y + n.h - 1, n.w, 1}, {}, colour);
    });
}

struct CheckAmounts {
    float check = 0, mixed = 0;
};

// A 16 x 16 check box; true when clicked.
bool grid_check(Ctx& ctx, std::uint32_t id, bool checked, bool mixed) {
    Response r = interact(ctx, id, 0);
    CheckAmounts& a = state<CheckAmounts>(ctx, id);
    fade_toward(ctx, a.check, checked ? 1.0f : 0.0f, 0.18f);
    fade_toward(ctx, a.mixed, mixed ? 1.0f : 0.0f, 0.18f);
    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[std::size_t(node)];
    n.width = fixed(16);
    n.height = fixed(16);
    n.align_self = Align::Center;
    n.flags |= kClick;
    CheckAmounts paint = a;
    set_paint(ctx, node, [paint](Ctx& c, std::int32_t index) {
        paint_grid_check(c, node_rect(c, index), paint.check, paint.mixed);
    });
    if (r.hovered) set_cursor(ctx, kCursorHand);
    return r.clicked;
}

void check_cell(Ctx& ctx, float height) {
    std::int32_t cell = open_child(ctx, 0);
    Node& n = ctx.nodes[std::size_t(cell)];
    n.direction = Direction::Row;
    n.width = fixed(kGridCheckWidth);
    n.height = fixed(height);
    n.align = Align::Center;
    n.justify = Justify::Center;
}

void set_range(std::vector<std::uint8_t>& flags, std::int32_t rows, std::int32_t a, std::int32_t b) {
    std::int32_t low = std::min(a, b), high = std::max(a, b);
    std::int32_t n = std::min<std::int32_t>(std::int32_t(flags.size()), rows);
    for (std::int32_t i = 0; i < n; ++i) flags[std::size_t(i)] = i >= low && i <= high ? 1 : 0;
}

// `viewport` leaves out the band of a sideways bar, so the row shows whole above it.
void scroll_into_view(Ctx& ctx, ScrollState& scroll, std::int32_t row, float row_height, float viewport) {
    float top = float(row) * row_height, bottom = top + row_height + kGridHeaderHeight;
    float m = std::min(top, scroll.target_y);
    if (top < scroll.target_y || bottom > m + viewport)
        scroll.target_y = bottom > m + viewport ? bottom - viewport : top;
    ctx.repaint_requested = true;
}

// Scrolls sideways so that column k (its left edge at left) shows whole, or
// its start when it is wider than the view.
void scroll_column_into_view(Ctx& ctx, ScrollState& scroll, float left, float width, float fixed_left) {
    const float view = scroll.viewport_width;
    if (view <= 0) return;
    float target = scroll.target_x;
    if (left + width > target + view) target = left + width - view;
    if (left - fixed_left < target) target = left - fixed_left;
    scroll.target_x = std::max(0.0f, target);
    ctx.repaint_requested = true;
}

// Colour `top` laid over the opaque `base`.
Colour over(Colour base, Colour top) { return mix(base, with_alpha(top, 255), float(alpha_of(top)) / 255.0f); }

// Paints a 1-pixel line down a node's right edge.
void right_edge(Ctx& ctx, std::int32_t node, Colour colour) {
    ctx.nodes[std::size_t(node)].flags |= kPaintAfter;
    set_paint(ctx, node, [colour](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        fill_rect(c, {n.x + n.w - 1, n.y, 1, n.h}, {}, colour);
    });
}

float column_width(const GridContext& g, std::size_t k);

// The column under x (relative to the row's left edge), or -1.
std::int32_t column_at(const GridContext& g, float x) {
    if (g.pinned >= 0 && g.pinned_shift > 0) {
        const float left = g.pinned_left + g.pinned_shift;
        if (x >= left && x < left + column_width(g, std::size_t(g.pinned))) return g.pinned;
    }
    float left = g.has_selection ? kGridCheckWidth : 0;
    for (std::size_t k = 0; k < g.columns; ++k) {
        float w = g.widths[k] + (k + 1 == g.columns ? g.extra_width : 0);
        if (x >= left && x < left + w) return std::int32_t(k);
        left += w;
    }
    return -1;
}

float column_width(const GridContext& g, std::size_t k) {
    return g.widths[k] + (k + 1 == g.columns ? g.extra_width : 0);
}

void close_row(Ctx& ctx, GridContext& g) {
    if (!g.row_open) return;
    if (g.cell_open) end_container(ctx);
    g.cell_open = false;
    for (std::size_t k = g.next_cell; k < g.columns; ++k) {
        std::int32_t empty = new_node(ctx, 0);
        ctx.nodes[std::size_t(empty)].width = fixed(column_width(g, k));
        ctx.nodes[std::size_t(empty)].height = fixed(g.row_height);
    }
    pop_id(ctx);
    end_container(ctx);
    g.row_open = false;
}

} // namespace

std::uint32_t grid_index_id(std::uint32_t grid, std::uint32_t salt, std::uint32_t index) {
    std::uint32_t h = grid ^ salt;
    for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((index >> shift) & 0xFFu)) * 16777619u;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

std::pair<std::int32_t, std::int32_t> data_grid(Ctx& ctx, std::string_view label, std::span<const GridColumn> columns,
                                                std::int32_t rows, const GridOptions& o) {
    rows = std::max(rows, 0);
    const std::uint32_t id = id_from_label(ctx, label);
    std::size_t count = std::min(columns.size(), kMaxGridColumns);
    if (columns.size() > count && columns[count].fixed) ++count; // the end column is not one of the shown
    const float row_h = o.row_height > 0 ? o.row_height : kDefaultRow;
    const std::uint32_t area = id ^ kGridScrollKey;

    GridState& st = state<GridState>(ctx, id);
    if (!st.initialised) {
        for (std::size_t k = 0; k < count; ++k) st.widths[k] = columns[k].width > 0 ? columns[k].width : kDefaultColumn;
        st.initialised = true;
    }
    if (o.current_row && *o.current_row >= 0) st.current = *o.current_row;
    // The caller's current column stands as given (-1: none); the keys keep it in range.
    if (o.current_column) st.current_column = *o.current_column;
    std::vector<std::uint8_t> flags = o.selection ? *o.selection : std::vector<std::uint8_t>{};
    const bool selecting = o.selection != nullptr;

    Response grid_response = interact(ctx, id, kFocusable | kNoKeyActivate);
    ScrollState& scroll = state<ScrollState>(ctx, area);
    const float viewport_h = scroll.viewport_height > 0 ? scroll.viewport_height : kUnknownViewport;
    std::int32_t first = std::max(0, std::int32_t(std::floor((scroll.offset_y - kGridHeaderHeight) / row_h)) - 2);
    std::int32_t end = std::min<std::int32_t>(rows, first + std::int32_t(std::ceil(viewport_h / row_h)) + 5);
    first = std::min(first, std::max(end, 0));

    const float fixed_left = selecting ? kGridCheckWidth : 0;
    float widths = fixed_left;
    for (std::size_t k = 0; k < count; ++k) widths += st.widths[k];
    // Wider than the view: the sideways bar stays shown along the bottom,
    // and the rows make room for it under the last one.
    const bool bar_band = scroll.viewport_width > 0 && widths > scroll.viewport_width + 0.5f;
    const float rows_view_h = viewport_h - (bar_band ? kScrollBarBand : 0);
    std::int32_t pinned = o.pinned_column;
    if (pinned < 0 || std::size_t(pinned) >= count || columns[std::size_t(pinned)].fixed) pinned = -1;

    const bool focused = grid_response.focused;
    if (focused && rows >= 1) {
        const auto& keys = ctx.key_presses;
        std::int32_t page = std::max(1, std::int32_t(std::floor(viewport_h / row_h)) - 1);
        std::int32_t next = std::max(st.current, 0);
        // Presses that came within one frame each count.
        next += std::int32_t(keys[kKeyDown]) - std::int32_t(keys[kKeyUp]);
        if (keys[kKeyPageDown]) next += page;
        if (keys[kKeyPageUp]) next -= page;
        if (keys[kKeyHome]) next = 0;
        if (keys[kKeyEnd]) next = rows - 1;
        next = std::clamp(next, 0, rows - 1);
        if (next != st.current) {
            if (selecting && (ctx.modifiers & kShift)) {
                if (st.anchor < 0) st.anchor = st.current >= 0 ? st.current : next;
                set_range(flags, rows, st.anchor, next);
            } else {
                st.anchor = next;
            }
            st.current = next;
            scroll_into_view(ctx, scroll, next, row_h, rows_view_h);
        }
        if (selecting) {
            if (keys[kKeySpace] && st.current >= 0 && std::size_t(st.current) < flags.size())
                flags[std::size_t(st.current)] ^= 1;
            if (keys[kKeyA] && (ctx.modifiers & kCtrl)) std::fill(flags.begin(), flags.end(), 1);
            if (keys[kKeyEscape]) std::fill(flags.begin(), flags.end(), 0);
        }
        if (o.current_row) *o.current_row = st.current;
    }
    if (focused && count > 0 && (ctx.key_presses[kKeyLeft] || ctx.key_presses[kKeyRight])) {
        // The first Right lands on the first column; each further press moves one.
        std::int32_t right = ctx.key_presses[kKeyRight];
        if (st.current_column < 0 && right > 0) --right;
        std::int32_t column = std::max(st.current_column, 0) + right - std::int32_t(ctx.key_presses[kKeyLeft]);
        // A fixed end column holds a row's actions, not a value to move to.
        const bool end_column = count > 1 && columns[count - 1].fixed;
        st.current_column = std::clamp(column, 0, std::int32_t(count) - (end_column ? 2 : 1));
        if (st.current < 0 && rows > 0) st.current = 0;
        float left = fixed_left;
        for (std::int32_t k = 0; k < st.current_column; ++k) left += st.widths[std::size_t(k)];
        // A column right of the pinned one shows beside it, not under it.
        const float keep_clear =
            pinned >= 0 && st.current_column > pinned ? st.widths[std::size_t(pinned)] : fixed_left;
        scroll_column_into_view(ctx, scroll, left, st.widths[std::size_t(st.current_column)], keep_clear);
        if (o.current_row) *o.current_row = st.current;
    }
    if (o.current_column) *o.current_column = st.current_column;

    float content = selecting ? kGridCheckWidth : 0;
    for (std::size_t k = 0; k < count; ++k) content += st.widths[k];
    float extra = 0;
    if (scroll.viewport_width > content && count > 0) {
        extra = scroll.viewport_width - content;
        content = scroll.viewport_width;
    }
    const float radius = ctx.theme.sizes[kRadiusMd];

    std::int32_t frame = open_child(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(frame)];
        n.width = size_of(o.width, o.width_kind);
        n.height = size_of(o.height, o.height_kind);
        if (n.width.kind == SizeKind::Fill) n.align_self = Align::Stretch;
        n.min_h = kMinGridHeight;
        for (float& r : n.radii) r = radius;
        n.border_colour = pal(ctx, kBorder);
        n.border_width = 1;
        n.background = pal(ctx, kSurface);
        n.flags |= kClip | kClick;
    }
    ScrollOptions so;
    so.width = fill();
    so.height = fill();
    so.scroll_x = true;
    so.pin_bar_x = true;
    scroll_area(ctx, area, so);
    // This frame's offset, after the wheel and the bars have moved it.
    const float shown_offset_y = ctx.nodes[std::size_t(ctx.last_node)].scroll_y;
    const float shown_offset_x = ctx.nodes[std::size_t(ctx.last_node)].scroll_x;
    // The pinned column stays at the view's left edge once the rows have
    // scrolled past its place, over the columns it then covers.
    float pinned_left = fixed_left, pinned_shift = 0;
    std::array<float, kGridColumnSlots> covered{};
    if (pinned >= 0) {
        for (std::int32_t k = 0; k < pinned; ++k) pinned_left += st.widths[std::size_t(k)];
        pinned_shift = std::max(0.0f, shown_offset_x - pinned_left);
    }
    if (pinned_shift > 0) {
        const float covered_until = shown_offset_x + st.widths[std::size_t(pinned)];
        float left = fixed_left;
        for (std::size_t k = 0; k < count; ++k) {
            const float w = st.widths[k] + (k + 1 == count ? extra : 0);
            if (std::int32_t(k) != pinned) covered[k] = std::clamp(covered_until - left, 0.0f, w);
            left += w;
        }
    }
    // A wide table builds the content of the columns in view and a margin
    // of half a view on each side (the view can grow or move a little before
    // the next frame), not that of every column of every row.
    std::array<bool, kGridColumnSlots> out_of_view{};
    if (scroll.viewport_width > 0) {
        const float margin = scroll.viewport_width / 2;
        const float shown_from = shown_offset_x - margin, shown_to = shown_offset_x + scroll.viewport_width + margin;
        float left = fixed_left;
        for (std::size_t k = 0; k < count; ++k) {
            const float w = st.widths[k] + (k + 1 == count ? extra : 0);
            out_of_view[k] = std::int32_t(k) != pinned && (left + w < shown_from || left > shown_to);
            left += w;
        }
    }
    std::int32_t column_node = open_child(ctx, 0);
    ctx.nodes[std::size_t(column_node)].width = fixed(content);

    // The header stays at the top of the viewport, painted over the rows.
    std::int32_t header = open_child(ctx, id ^ kGridHeaderKey);
    {
        Node& n = ctx.nodes[std::size_t(header)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.width = fixed(content);
        n.height = fixed(kGridHeaderHeight);
        n.background = pal(ctx, kSunken);
        n.radii[0] = scroll.offset_x > 0.5f ? 0.0f : radius - 1;
        n.radii[1] = radius - 1;
        n.translate_y = shown_offset_y;
        n.flags |= kOnTop;
    }
    baseline(ctx, header, pal(ctx, kBorder));

    if (selecting) {
        check_cell(ctx, kGridHeaderHeight);
        std::int32_t limit = std::min<std::int32_t>(std::int32_t(flags.size()), rows);
        std::int32_t chosen = 0;
        for (std::int32_t i = 0; i < limit; ++i) chosen += flags[std::size_t(i)] ? 1 : 0;
        bool all = rows > 0 && chosen == rows;
        if (grid_check(ctx, id ^ kGridSelectAllKey, all, chosen > 0 && !all))
            for (std::int32_t i = 0; i < limit; ++i) flags[std::size_t(i)] = all ? 0 : 1;
        end_container(ctx);
    }

    struct Handle {
        std::uint32_t id;
        float edge;
        bool lit, resizing;
    };
    std::vector<Handle> handles;
    float x = selecting ? kGridCheckWidth : 0;
    for (std::size_t k = 0; k < count; ++k) {
        const GridColumn& c = columns[k];
        const float w = st.widths[k] + (k + 1 == count ? extra : 0);
        std::uint32_t cell_id = grid_index_id(id, kGridHeaderSalt, std::uint32_t(k));
        Response r = c.sortable ? interact(ctx, cell_id, kFocusable) : Response{};
        float& hover = state<CheckAmounts>(ctx, cell_id).check;
        if (c.sortable)
            fade_toward(ctx, hover, r.hovered ? 1.0f : 0.0f, 0.14f);
        else
            hover = 0;
        if (r.hovered) set_cursor(ctx, kCursorHand);
        if (r.clicked && o.sort) {
            if (o.sort->column == std::int32_t(k)) {
                o.sort->descending = !o.sort->descending;
            } else {
                o.sort->column = std::int32_t(k);
                o.sort->descending = false;
            }
        }
        const bool sorted = o.sort && o.sort->column == std::int32_t(k);

        std::int32_t cell = open_child(ctx, c.sortable ? cell_id : 0);
        {
            Node& n = ctx.nodes[std::size_t(cell)];
            n.direction = Direction::Row;
            n.align = Align::Center;
            n.justify = justify_of(c.alignment);
            n.width = fixed(w);
            n.height = fixed(kGridHeaderHeight);
            n.gap = 4;
            n.padding[kLeft] = n.padding[kRight] = cell_padding(ctx);
            n.background = alpha_times(pal(ctx, kHoverTint), hover);
            n.flags |= kClip | (c.sortable ? kClick : 0u);
            if (std::int32_t(k) == pinned && pinned_shift > 0) {
                n.translate_x = pinned_shift;
                n.flags |= kOnTop;
                n.background = over(pal(ctx, kSunken), n.background);
            } else {
                cut_under_pin(n, covered[k], w);
            }
        }
        if (std::int32_t(k) == pinned && pinned_shift > 0) right_edge(ctx, cell, pal(ctx, kBorder));
        std::int32_t t = text(ctx, visible_label(c.label), kFontMedium,
                              ctx.theme.sizes[kTextSm] * ctx.theme.text_scale,
                              pal(ctx, sorted ? kText : kTextDim), false);
        ctx.nodes[std::size_t(t)].line_height = 1.3f;
        if (c.sortable) {
            std::string_view glyph = sorted ? (o.sort->descending ? kIconDescending : kIconAscending) : kIconUnsorted;
            Colour colour = sorted ? pal(ctx, kText) : alpha_times(pal(ctx, kTextMuted), hover * 0.6f + 0.4f);
            std::int32_t icon = text(ctx, glyph, kFontIcons, 12, colour, false);
            ctx.nodes[std::size_t(icon)].line_height = 1.0f;
            ctx.nodes[std::size_t(icon)].align_self = Align::Center;
        }
        end_container(ctx);
        if (r.focused && r.focus_visible) {
            focus_ring(ctx, cell, 1.0f);
        }

        if (!c.fixed) {
            std::uint32_t handle_id = grid_index_id(id, kGridHandleSalt, std::uint32_t(k));
            Response h = interact(ctx, handle_id, kDrag | kKeepFocus);
            if (h.hovered && ctx.buttons_pressed[0]) {
                st.resizing = std::int32_t(k);
                st.drag_start_x = ctx.mouse_x;
                st.drag_start_width = st.widths[k];
            }
            bool resizing = st.resizing == std::int32_t(k);
            if (resizing && ctx.buttons_down[0]) {
                st.widths[k] = std::clamp(st.drag_start_width + ctx.mouse_x - st.drag_start_x, kGridMinColumn, kGridMaxColumn);
                ctx.active_id = handle_id;
            }
            // A handle stays on its column's edge; one under the pinned column is left out.
            const bool pinned_here = std::int32_t(k) == pinned;
            if (pinned_here || covered[k] < w)
                handles.push_back({handle_id, x + w + (pinned_here ? pinned_shift : 0), h.hovered || resizing, resizing});
        }
        x += w;
    }
    if (!ctx.buttons_down[0]) st.resizing = -1;
    // The handles straddle the columns' right edges over the clipped cells:
    // a last, on-top child of the header paints (and so hit-tests) them
    // after the cells, placed against the header itself.
    if (!handles.empty()) {
        std::int32_t layer = new_node(ctx, 0);
        ctx.nodes[std::size_t(layer)].width = fixed(0);
        ctx.nodes[std::size_t(layer)].height = fixed(kGridHeaderHeight);
        ctx.nodes[std::size_t(layer)].flags |= kOnTop;
        if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(layer);
        for (const Handle& hd : handles) {
            std::int32_t handle = absolute_box(ctx, hd.id, hd.edge - kHandleWidth / 2, 0, kHandleWidth, kGridHeaderHeight);
            ctx.nodes[std::size_t(handle)].anchor = header;
            ctx.nodes[std::size_t(handle)].flags |= kClick;
            if (!hd.lit) continue;
            set_cursor(ctx, kCursorResizeX);
            Colour bar = hd.resizing ? (ctx.accent_preset != 0 ? pal(ctx, kAccent) : pal(ctx, kText)) : pal(ctx, kBorderStrong);
            if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(handle);
            std::int32_t mark = absolute_box(ctx, 0, 5, 9, 2, 22);
            ctx.nodes[std::size_t(mark)].background = bar;
            for (float& r2 : ctx.nodes[std::size_t(mark)].radii) r2 = 1;
            end_container(ctx);
        }
        end_container(ctx);
    }
    end_container(ctx); // header

    if (first > 0) {
        std::int32_t gap = new_node(ctx, 0);
        ctx.nodes[std::size_t(gap)].width = fixed(content);
        ctx.nodes[std::size_t(gap)].height = fixed(float(first) * row_h);
    }
    if (focused && grid_response.focus_visible) {
        focus_ring(ctx, frame, 1.0f);
    }

    GridContext& g = open_grid(ctx);
    g = GridContext{};
    g.open = true;
    g.columns = count;
    for (std::size_t k = 0; k < count; ++k) {
        g.alignment[k] = columns[k].alignment;
        g.widths[k] = st.widths[k];
    }
    g.selection = std::move(flags);
    g.has_selection = selecting;
    g.id = id;
    g.rows = rows;
    g.row_height = row_h;
    g.content_width = content;
    g.extra_width = extra;
    g.pinned = pinned;
    g.pinned_left = pinned_left;
    g.pinned_shift = pinned_shift;
    g.covered = covered;
    g.out_of_view = out_of_view;
    g.bar_band = bar_band;
    g.first = first;
    g.end = end;
    g.current_row = st.current;
    g.current_column = st.current_column;
    g.striped = o.striped;
    g.focused = focused;
    g.focus_visible = grid_response.focus_visible;
    return {first, end};
}

bool grid_row(Ctx& ctx, std::int32_t row) {
    GridContext& g = open_grid(ctx);
    if (!g.open) return false;
    close_row(ctx, g);
    GridState& st = state<GridState>(ctx, g.id);
    std::uint32_t row_id = grid_index_id(g.id, kGridRowSalt, std::uint32_t(row));
    Response r = interact(ctx, row_id, 0);
    GridContext& gc = open_grid(ctx);
    gc.clicked_column = -1;
    if (r.clicked) {
        ctx.focused_id = gc.id;
        const Rect last = rect_of(ctx, row_id);
        const std::int32_t column = column_at(gc, ctx.mouse_x - last.x);
        gc.clicked_column = column;
        if (column >= 0) {
            st.current_column = column;
            gc.current_column = column;
        }
        gc.current_row = row;
        if (gc.has_selection) {
            if (ctx.modifiers & kShift) {
                if (st.anchor < 0) st.anchor = row;
                set_range(gc.selection, gc.rows, st.anchor, row);
            } else if (ctx.modifiers & kCtrl) {
                if (std::size_t(row) < gc.selection.size()) gc.selection[std::size_t(row)] ^= 1;
                st.anchor = row;
            } else {
                set_range(gc.selection, gc.rows, row, row);
                st.anchor = row;
            }
        }
        st.current = row;
    }
    float& hover = state<CheckAmounts>(ctx, row_id).check;
    fade_toward(ctx, hover, r.hovered ? 1.0f : 0.0f, 0.1f);

    bool selected = gc.has_selection && row >= 0 && std::size_t(row) < gc.selection.size() && gc.selection[std::size_t(row)];
    Colour base = gc.striped && (row % 2 == 1) ? alpha_times(pal(ctx, kText), 0.02f) : 0;
    Colour background = mix(base, pal(ctx, kHoverTint), hover);
    if (selected)
        background = ctx.accent_preset != 0 ? mix(pal(ctx, kSurface), pal(ctx, kAccent), ctx.dark ? 0.16f : 0.09f)
                                            : pal(ctx, kPressTint);
    gc.row_background = background;

    std::int32_t node = open_child(ctx, row_id);
    {
        Node& n = ctx.nodes[std::size_t(node)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.width = fixed(gc.content_width);
        n.height = fixed(gc.row_height);
        n.background = background;
        n.flags |= kClick;
    }
    baseline(ctx, node, row + 1 == gc.rows ? Colour(0) : pal(ctx, kDivider));
    if (gc.focused && gc.focus_visible && row == st.current) {
        std::int32_t caret = absolute_box(ctx, 0, 0, 0, 2, gc.row_height);
        ctx.nodes[std::size_t(caret)].background = ctx.accent_preset != 0 ? pal(ctx, kAccent) : pal(ctx, kText);
    }
    push_id(ctx, row_id);
    gc.next_cell = 0;
    gc.cell_open = false;
    gc.merged_cell = -1;
    gc.row = row;
    gc.row_open = true;
    if (gc.has_selection) {
        check_cell(ctx, gc.row_height);
        bool on = std::size_t(row) < gc.selection.size() && gc.selection[std::size_t(row)];
        if (grid_check(ctx, row_id ^ kGridRowCheckKey, on, false)) {
            GridContext& again = open_grid(ctx);
            if (std::size_t(row) < again.selection.size()) again.selection[std::size_t(row)] ^= 1;
            state<GridState>(ctx, again.id).anchor = row;
        }
        end_container(ctx);
    }
    return r.clicked;
}

std::int32_t grid_clicked_column(Ctx& ctx) {
    const GridContext& g = open_grid(ctx);
    return g.open && g.row_open ? g.clicked_column : -1;
}

bool grid_cell(Ctx& ctx) {
    GridContext& g = open_grid(ctx);
    if (!g.open || !g.row_open) return false;
    if (g.cell_open) end_container(ctx);
    g.cell_open = false;
    std::size_t k = g.next_cell++;
    if (k < g.columns && g.out_of_view[k] && g.merged_cell >= 0) {
        ctx.nodes[std::size_t(g.merged_cell)].width.value += column_width(g, k);
        return false;
    }
    std::int32_t cell = open_child(ctx, 0);
    g.cell_open = true;
    g.merged_cell = k < g.columns && g.out_of_view[k] ? cell : -1;
    if (k >= g.columns) return true;
    Node& n = ctx.nodes[std::size_t(cell)];
    n.direction = Direction::Row;
    n.align = Align::Center;
    n.justify = justify_of(g.alignment[k]);
    n.width = fixed(column_width(g, k));
    n.height = fixed(g.row_height);
    n.gap = 8;
    n.padding[kLeft] = n.padding[kRight] = cell_padding(ctx);
    n.flags |= kClip;
    const bool pinned = std::int32_t(k) == g.pinned && g.pinned_shift > 0;
    if (pinned) {
        n.translate_x = g.pinned_shift;
        n.flags |= kOnTop;
        n.background = over(pal(ctx, kSurface), g.row_background);
    } else {
        cut_under_pin(n, g.covered[k], column_width(g, k));
    }
    if (g.focused && g.row == g.current_row && std::int32_t(k) == g.current_column) {
        n.border_colour = ctx.accent_preset != 0 ? pal(ctx, kAccent) : pal(ctx, kBorderStrong);
        n.border_width = 1;
        for (float& r : n.radii) r = 3;
    }
    if (pinned) right_edge(ctx, cell, pal(ctx, kDivider));
    return !g.out_of_view[k];
}

void grid_cell_text(Ctx& ctx, std::string_view value) {
    GridContext& g = open_grid(ctx);
    if (!g.open || !g.row_open) return;
    std::size_t k = g.next_cell;
    bool end_aligned = k < g.columns && g.alignment[k] == 2;
    if (!grid_cell(ctx)) return;
    std::int32_t t = text(ctx, value, kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale,
                          pal(ctx, kText), false);
    ctx.nodes[std::size_t(t)].line_height = 1.3f;
    if (end_aligned) ctx.nodes[std::size_t(t)].flags |= kTabular;
}

float grid_cell_width_for(const Ctx& ctx, float content_width) {
    // A pixel of slack: a text measured to the pixel's edge is not cut.
    return content_width + 2 * cell_padding(ctx) + 1;
}

float grid_text_width(Ctx& ctx, std::string_view value, bool tabular) {
    return text_width(ctx, kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, value, tabular);
}

void grid_end(Ctx& ctx, const GridOptions& o) {
    GridContext& g = open_grid(ctx);
    if (!g.open) return;
    close_row(ctx, g);
    if (g.end < g.rows) {
        std::int32_t gap = new_node(ctx, 0);
        ctx.nodes[std::size_t(gap)].width = fixed(g.content_width);
        ctx.nodes[std::size_t(gap)].height = fixed(float(g.rows - g.end) * g.row_height);
    }
    if (g.bar_band) {
        std::int32_t band = new_node(ctx, 0);
        ctx.nodes[std::size_t(band)].width = fixed(g.content_width);
        ctx.nodes[std::size_t(band)].height = fixed(kScrollBarBand);
    }
    if (g.rows == 0) {
        std::int32_t empty = open_child(ctx, 0);
        Node& n = ctx.nodes[std::size_t(empty)];
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.direction = Direction::Row;
        n.justify = Justify::Center;
        n.padding[kTop] = n.padding[kBottom] = scale_for_density(36, ctx.theme.density);
        text(ctx, "No rows", kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale,
             pal(ctx, kTextMuted), false);
        end_container(ctx);
    }
    end_container(ctx); // content column
    end_container(ctx); // scroll area
    end_container(ctx); // frame
    ctx.last_interactive_id = g.id;
    if (o.selection) {
        std::size_t n = std::min(o.selection->size(), g.selection.size());
        std::copy_n(g.selection.begin(), n, o.selection->begin());
    }
    if (o.current_row) *o.current_row = state<GridState>(ctx, g.id).current;
    if (o.current_column) *o.current_column = state<GridState>(ctx, g.id).current_column;
    open_grid(ctx) = GridContext{};
}

} // namespace quorl
