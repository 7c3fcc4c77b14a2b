#include "ui/widgets/data.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/badge.h"
#include "ui/widgets/fold.h"
#include "ui/internal.h"
#include "ui/widgets/widget_kit.h"
#include "ui/widgets/spacing.h"
#include "ui/widgets/table.h"

namespace quorl {
namespace {

constexpr std::uint32_t kSectionStackKey = 0x5EC7;
constexpr std::uint32_t kVirtualStackKey = 0x7157;
constexpr float kPi = 3.14159265358979f;

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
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

Colour scaled_alpha(Colour c, float factor) {
    return with_alpha(c, std::uint8_t(std::clamp(float(alpha_of(c)) * factor, 0.0f, 255.0f)));
}

std::int32_t add_text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour, float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, false);
    ctx.nodes[node].line_height = line_height;
    return node;
}

struct HoverAmount {
    float value = 0;
};

struct SectionStack {
    std::uint64_t frame = 0;
    std::vector<bool> closing;
    int count = 0;
};

struct VirtualFrame {
    std::int32_t count = 0;
    float item_height = 36;
    std::uint32_t first = 0;
    std::int32_t column = -1;
};

struct VirtualStack {
    std::uint64_t frame = 0;
    std::vector<VirtualFrame> frames;
};

template <class T>
T& frame_stack(Ctx& ctx, std::uint32_t key) {
    T& s = state<T>(ctx, key);
    if (s.frame != ctx.frame) {
        s = T{};
        s.frame = ctx.frame;
    }
    return s;
}

void divider(Ctx& ctx) {
    std::int32_t line = new_node(ctx, 0);
    ctx.nodes[line].width = fill(1);
    ctx.nodes[line].height = fixed(1);
    ctx.nodes[line].background = ctx.theme.palette[kDivider];
}

} // namespace


bool section(Ctx& ctx, std::string_view label, bool& open) {
    const std::uint32_t base = id_from_label(ctx, label);
    const std::uint32_t h = base ^ kSectionHeaderKey, body_id = base ^ kSectionBodyKey;
    Response r = interact(ctx, h, kFocusable);
    if (r.clicked) open = !open;
    float p;
    {
        SectionState& st = state<SectionState>(ctx, h);
        if (!st.initialised) {
            st.initialised = true;
            st.progress = open ? 1.0f : 0.0f;
        }
        float target = open ? 1.0f : 0.0f;
        if (ctx.theme.motion_scale <= 0 || ctx.frame < 2) {
            st.progress = target;
            st.velocity = 0;
        } else {
            float dt = std::min(ctx.dt, 0.1f);
            int n = std::max(1, int(std::ceil(dt * 240)));
            float step = dt / float(n), omega = 2 * kPi / (0.4f * ctx.theme.motion_scale);
            for (int i = 0; i < n; ++i) {
                st.velocity += (-omega * omega * (st.progress - target) - 2 * omega * st.velocity) * step;
                st.progress += st.velocity * step;
            }
            float value_eps = open ? 0.0025f : 0.002f, velocity_eps = open ? 0.025f : 0.02f;
            if (std::fabs(st.progress - target) < value_eps && std::fabs(st.velocity) < velocity_eps) {
                st.progress = target;
                st.velocity = 0;
            } else {
                ctx.repaint_requested = true;
            }
        }
        ease(ctx, st.hover, r.hovered ? 1.0f : 0.0f, 0.14f);
        p = std::clamp(st.progress, 0.0f, 1.0f);
    }
    const auto& pal = ctx.theme.palette;
    bool has_siblings = !ctx.parent_stack.empty() && ctx.nodes[ctx.parent_stack.back()].child_count > 0;
    std::int32_t column_node = new_node(ctx, 0);
    ctx.nodes[column_node].width = fill(1);
    ctx.nodes[column_node].align_self = Align::Stretch;
    enter(ctx, column_node);
    if (has_siblings) divider(ctx);

    std::int32_t header = new_node(ctx, h);
    {
        Node& n = ctx.nodes[header];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 12;
        n.width = fill(1);
        n.padding[kTop] = n.padding[kBottom] = scale_for_density(14, ctx.theme.density);
        for (float& radius : n.radii) radius = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    enter(ctx, header);
    std::int32_t title = add_text(ctx, visible_label(label), kFontMedium, (ctx.theme.sizes[kTextMd] + 1) * ctx.theme.text_scale,
                                  pal[kText], 1.35f);
    ctx.nodes[title].width = fill(1);
    tooltip_when_cut(ctx, h, title, r.hovered);
    chevron(ctx, kPi * p, 16, mix(pal[kTextMuted], pal[kText], state<SectionState>(ctx, h).hover));
    end_container(ctx);
    if (r.focus_visible) focus_ring(ctx, header, 1.0f);

    if (p <= 0.001f && !open) {
        end_container(ctx);
        return false;
    }
    Rect last = rect_of(ctx, body_id);
    if (last.height > 0) state<SectionState>(ctx, h).content_height = last.height;
    const float stored = state<SectionState>(ctx, h).content_height;
    std::int32_t clip = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[clip];
        n.flags |= kClip;
        n.width = fill(1);
        n.opacity = 0.25f + 0.75f * p;
        if (p < 0.999f && stored > 0) n.height = fixed(stored * p);
    }
    enter(ctx, clip);
    std::int32_t body = new_node(ctx, body_id);
    ctx.nodes[body].width = fill(1);
    ctx.nodes[body].gap = 8;
    ctx.nodes[body].padding[kBottom] = scale_for_density(16, ctx.theme.density);
    enter(ctx, body);
    SectionStack& stack = frame_stack<SectionStack>(ctx, kSectionStackKey);
    if (stack.closing.size() < std::size_t(kMaxSections)) stack.closing.push_back(!open);
    ++stack.count;
    if (!open) begin_disabled(ctx, true);
    return true;
}

void end_section(Ctx& ctx) {
    SectionStack& stack = frame_stack<SectionStack>(ctx, kSectionStackKey);
    if (stack.count > 0) {
        bool pushed_scope = false;
        if (std::size_t(stack.count) <= stack.closing.size()) {
            pushed_scope = stack.closing.back();
            stack.closing.pop_back();
        }
        --stack.count;
        if (pushed_scope && !ctx.disabled_scopes.empty()) {
            if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
            ctx.disabled_scopes.pop_back();
        }
    }
    end_container(ctx); // body
    end_container(ctx); // clip
    end_container(ctx); // section column
}

bool list_item(Ctx& ctx, std::string_view label, const ListItemOptions& o) {
    const std::uint32_t id = id_from_label(ctx, label) ^ kListItemKey;
    Response r = interact(ctx, id, kFocusable);
    float hover;
    {
        HoverAmount& hv = state<HoverAmount>(ctx, id);
        ease(ctx, hv.value, r.hovered ? 1.0f : 0.0f, 0.14f);
        hover = hv.value;
    }
    const bool described = o.description.has_value();
    const auto& pal = ctx.theme.palette;
    std::int32_t node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 12;
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.min_h = described ? 52.0f : 38.0f;
        float vertical = described ? 10.0f : 8.0f;
        const float defaults[4] = {vertical, 12, vertical, 12};
        for (int side = 0; side < 4; ++side)
            n.padding[side] = widget_padding(ctx, defaults[side], kSlotListItem, side, o.padding, o.density);
        for (float& radius : n.radii) radius = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
        n.background = o.selected ? pal[kPressTint] : scaled_alpha(pal[kHoverTint], hover);
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    enter(ctx, node);
    if (o.avatar) {
        AvatarOptions a;
        a.size = described ? 34.0f : 26.0f;
        avatar(ctx, *o.avatar, a);
    } else if (o.icon) {
        std::int32_t glyph = add_text(ctx, *o.icon, kFontIcons, 16, pal[kTextDim], 1);
        ctx.nodes[glyph].align_self = Align::Center;
    }
    Style words;
    words.width = fill(1);
    words.gap = 1;
    column(ctx, words);
    std::int32_t title =
        add_text(ctx, visible_label(label), kFontMedium, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, pal[kText], 1.35f);
    tooltip_when_cut(ctx, id, title, r.hovered);
    if (o.description)
        add_text(ctx, *o.description, kFontRegular, ctx.theme.sizes[kTextSm] * ctx.theme.text_scale, pal[kTextDim], 1.4f);
    end_container(ctx);
    if (o.trailing) {
        std::int32_t t = add_text(ctx, *o.trailing, kFontRegular, ctx.theme.sizes[kTextSm] * ctx.theme.text_scale,
                                  pal[kTextMuted], 1.3f);
        ctx.nodes[t].flags |= kTabular;
    }
    end_container(ctx);
    if (r.focus_visible) focus_ring(ctx, node, 1.0f);
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return r.clicked;
}

void finish_row(Ctx& ctx) {
    if (ctx.tables.empty()) return;
    TableRecord& t = ctx.tables.back();
    if (!t.row_open) return;
    if (t.cell_index > 0) end_container(ctx);
    for (std::size_t i = t.cell_index; i < t.columns.size(); ++i) {
        const TableColumnLayout& c = t.columns[i];
        std::int32_t empty = new_node(ctx, 0);
        ctx.nodes[empty].width = c.width_kind == 0 ? fill(1) : Size{c.width, SizeKind(std::min<int>(c.width_kind, 3))};
    }
    end_container(ctx);
    t.row_open = false;
}

bool table_row(Ctx& ctx, bool selected) {
    if (ctx.tables.empty()) return false;
    finish_row(ctx);
    TableRecord& t0 = ctx.tables.back();
    if (t0.row_count > 0) divider(ctx);
    TableRecord& t = ctx.tables.back();
    std::uint32_t i = t.row_count++;
    std::uint32_t s = t.id ^ 0x811C9FCEu;
    for (int k = 0; k < 4; ++k) s = (s ^ ((i >> (8 * k)) & 0xFF)) * 0x01000193u;
    s = finalise_hash(s);
    const std::uint32_t row_id = s == 0 ? 1 : s;
    const std::uint8_t sense = t.row_sense;
    // Only a row that Tab reaches can be clicked: a row of a table without
    // the focusable sense is text to read, not a control.
    const bool clickable = (sense & kFocusable) != 0;
    const bool compact = t.compact, striped = t.striped;
    Response r = clickable ? interact(ctx, row_id, sense) : Response{};
    HoverAmount& hv = state<HoverAmount>(ctx, row_id);
    ease(ctx, hv.value, r.hovered ? 1.0f : 0.0f, 0.1f);
    const float hover = hv.value;
    const auto& pal = ctx.theme.palette;
    Colour stripe = striped && (i % 2 == 1) ? scaled_alpha(pal[kText], 0.018f) : 0;
    std::int32_t node = new_node(ctx, row_id);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.width = fill(1);
        n.min_h = compact ? 36.0f : 44.0f;
        n.padding[kLeft] = n.padding[kRight] = scale_for_density(8, ctx.theme.density);
        n.background = selected ? pal[kAccentSoft] : mix(stripe, pal[kHoverTint], hover);
        if (clickable) n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    // The rows span the table's clip, which would cut a ring outside them.
    if (r.focus_visible) focus_ring(ctx, node, 1.0f, true);
    enter(ctx, node);
    TableRecord& again = ctx.tables.back();
    again.last_row_node = node;
    again.row_open = true;
    again.cell_index = 0;
    return r.clicked;
}

void table_text(Ctx& ctx, std::string_view bytes) {
    if (ctx.tables.empty()) return;
    std::uint32_t column_index = ctx.tables.back().cell_index;
    table_next_cell(ctx);
    const TableRecord& t = ctx.tables.back();
    std::int32_t node = add_text(ctx, bytes, kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale,
                                 ctx.theme.palette[kText], 1.3f);
    if (column_index < t.columns.size() && t.columns[column_index].align == 2) ctx.nodes[node].flags |= kTabular;
    // A cell has no id of its own: its text takes one under the table's.
    tooltip_when_cut(ctx, t.id, node, std::nullopt, t.row_count * std::uint32_t(t.columns.size() + 1) + column_index + 1);
}

void end_table(Ctx& ctx) {
    if (ctx.tables.empty()) return;
    finish_row(ctx);
    TableRecord t = std::move(ctx.tables.back());
    if (t.row_count > 0 && t.last_row_node >= 0 && alpha_of(ctx.nodes[t.last_row_node].background) > 0) {
        float radius = std::max(0.0f, ctx.theme.sizes[kRadiusSm] - 1);
        ctx.nodes[t.last_row_node].radii[2] = ctx.nodes[t.last_row_node].radii[3] = radius;
    }
    int containers = 3 + (t.fixed_height ? 1 : 0);
    for (int i = 0; i < containers; ++i) end_container(ctx);
    pop_id(ctx);
    ctx.tables.pop_back();
}

VisibleRange virtual_list(Ctx& ctx, std::string_view label, std::int32_t count, float item_height, float height,
                          std::uint8_t height_kind) {
    const std::uint32_t id = id_from_label(ctx, label);
    float v = rect_of(ctx, id).height;
    if (!(v > 0)) v = 400;
    ScrollOptions options;
    options.width = fill(1);
    options.height = height_kind == 0 ? fill(1) : Size{height, SizeKind(std::min<int>(height_kind, 3))};
    scroll_area(ctx, id, options);
    float o = ctx.parent_stack.empty() ? 0 : ctx.nodes[ctx.parent_stack.back()].scroll_y;
    o = std::max(0.0f, o);
    const float m = item_height > 0 ? item_height : 36;
    count = std::max(0, count);
    auto first = std::uint32_t(std::max(0.0f, std::floor(o / m) - 2));
    auto last = std::uint32_t(std::max<float>(float(first), std::min(std::ceil((v + o) / m) + 2, float(count))));
    if (first > 0) {
        std::int32_t top = new_node(ctx, 0);
        ctx.nodes[top].width = fill(1);
        ctx.nodes[top].height = fixed(float(first) * m);
    }
    VirtualStack& stack = frame_stack<VirtualStack>(ctx, kVirtualStackKey);
    std::int32_t items = new_node(ctx, 0);
    ctx.nodes[items].width = fill(1);
    ctx.nodes[items].height = fixed(float(last - first) * m);
    VirtualFrame frame{count, m, first, items};
    if (stack.frames.size() >= std::size_t(kMaxVirtualLists))
        stack.frames.back() = frame;
    else
        stack.frames.push_back(frame);
    enter(ctx, items);
    return {first, last};
}

void end_virtual_list(Ctx& ctx) {
    end_container(ctx); // items
    VirtualStack& stack = frame_stack<VirtualStack>(ctx, kVirtualStackKey);
    if (!stack.frames.empty()) {
        VirtualFrame f = stack.frames.back();
        stack.frames.pop_back();
        float rest = float(f.count - std::int32_t(f.first)) * f.item_height - ctx.nodes[f.column].height.value;
        if (rest > 0) {
            std::int32_t bottom = new_node(ctx, 0);
            ctx.nodes[bottom].width = fill(1);
            ctx.nodes[bottom].height = fixed(rest);
        }
    }
    end_container(ctx); // scroll area
}

} // namespace quorl
