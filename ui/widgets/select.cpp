#include "ui/widgets/select.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/text.h"
#include "ui/widgets/field.h"
#include "ui/internal.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/spacing.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kHoverFadeSeconds = 0.14f;
constexpr float kRowFadeSeconds = 0.1f;
constexpr float kValueRowHeight = 32;
constexpr float kValueRowGap = 2;
constexpr float kValueColumnWidth = 58;
constexpr float kValueColumnHeight = 216;
constexpr float kValueColumnEndPadding = 92; // lets the first and last value reach the middle

void fade(Ctx& ctx, float& value, float target, float seconds) {
    if (ctx.theme.motion_scale <= 0 || ctx.frame <= 2) {
        value = target;
        return;
    }
    value += (target - value) * (1 - std::exp(-4.6f * ctx.dt / (seconds * ctx.theme.motion_scale)));
    if (std::fabs(value - target) < 0.002f)
        value = target;
    else
        ctx.repaint_requested = true;
}

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

std::int32_t add_text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                      float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, false);
    ctx.nodes[node].line_height = line_height;
    return node;
}

// A 3-unit ring 3 units outside the node, in the accent at 8 % of its alpha.
void glow_ring(Ctx& ctx, std::int32_t node) {
    const Node& n = ctx.nodes[std::size_t(node)];
    Colour accent = ctx.theme.palette[kAccent];
    Colour ring = with_alpha(accent, std::uint8_t(std::clamp(0.08f * float(alpha_of(accent)) + 0.5f, 0.0f, 255.0f)));
    Radii radii{n.radii[0] + 3, n.radii[1] + 3, n.radii[2] + 3, n.radii[3] + 3};
    bordered_rect(ctx, {n.x - 3, n.y - 3, n.w + 6, n.h + 6}, radii, 0, ring, 3);
}

std::string value_text(std::int32_t v, bool twelve_hour) {
    if (twelve_hour) return v == 0 ? "12" : std::to_string(v);
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

bool query_matches(std::string_view item, std::string_view query) {
    if (query.empty()) return true;
    if (item.size() < query.size()) return false;
    for (std::size_t at = 0; at + query.size() <= item.size(); ++at) {
        std::size_t k = 0;
        while (k < query.size() && core::ascii_lower(item[at + k]) == core::ascii_lower(query[k])) ++k;
        if (k == query.size()) return true;
    }
    return false;
}

bool select(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& chosen,
            const SelectOptions& o) {
    const std::int32_t chosen_before = chosen;
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t popup_id = id ^ kSelectPopupKey;
    if (!popup_open(ctx, popup_id)) set_popup_open(ctx, popup_id, false); // finds or makes the record
    bool have_record = false;
    for (const PopupRecord& p : ctx.popups) have_record |= p.id == popup_id;

    bool disabled = o.disabled || ctx.disabled_depth > 0;
    std::size_t scopes = ctx.disabled_scopes.size();
    begin_disabled(ctx, disabled);
    Response r = interact(ctx, id, kFocusable);
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }

    auto open_with_highlight = [&] {
        set_popup_open(ctx, popup_id, true);
        state<MenuNav>(ctx, popup_id ^ kPopupNavKey).selected = chosen;
    };
    if (have_record) {
        bool open = popup_open(ctx, popup_id);
        if (r.clicked && !(r.key_activated && open)) {
            state<SelectState>(ctx, id).query.clear();
            if (open)
                set_popup_open(ctx, popup_id, false);
            else
                open_with_highlight();
        } else if (!open && r.focus_visible && (ctx.key_presses[kKeyUp] || ctx.key_presses[kKeyDown])) {
            open_with_highlight();
            ctx.key_presses[kKeyUp] = ctx.key_presses[kKeyDown] = 0;
        }
    }
    const bool open = popup_open(ctx, popup_id);

    {
        SelectState& st = state<SelectState>(ctx, id);
        fade(ctx, st.hover, r.hovered ? 1.0f : 0.0f, kHoverFadeSeconds);
    }
    const auto& pal = ctx.theme.palette;
    float hover = std::clamp(state<SelectState>(ctx, id).hover, 0.0f, 1.0f);
    Colour rest = mix(mix(pal[kBorderStrong], pal[kBorder], 0.5f), pal[kBorderStrong], hover * 0.7f);
    Colour active = ctx.accent_preset != 0 ? pal[kAccent] : mix(pal[kTextDim], pal[kBorderStrong], 0.4f);
    bool lit = open || r.focused;

    std::int32_t outer = field_label(ctx, o.label, 0, 0).value_or(-1);
    if (outer >= 0)
        ctx.nodes[outer].width = o.width_kind == 0 ? fill(1) : Size{o.width, SizeKind(std::min(o.width_kind - 1, 3))};

    std::uint8_t density = effective_density(ctx, o.density);
    float height = o.height ? *o.height
                            : ctx.theme.sizes[kHeightMd] + (density == 0 ? -6.0f : density == 2 ? 4.0f : 0.0f);
    std::int32_t field = new_node(ctx, id);
    {
        Node& f = ctx.nodes[field];
        f.direction = Direction::Row;
        f.align = Align::Center;
        f.gap = 8;
        f.height = fixed(height);
        if (o.label) {
            f.width = fill(1);
        } else if (o.width_kind != 0) {
            f.width = {o.width, SizeKind(std::min(o.width_kind - 1, 3))};
        } else {
            f.width = fit();
            f.width_hint = kSelectDefaultWidth;
            f.align_self = Align::Natural;
        }
        const float defaults[4] = {0, 10, 0, 12};
        for (int side = 0; side < 4; ++side)
            f.padding[side] = widget_padding(ctx, defaults[side], kSlotSelect, side, o.padding_overrides, o.density);
        for (float& radius : f.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], height / 2);
        f.background = pal[kSurface];
        f.border_width = 1;
        f.border_colour = lit ? active : rest;
        if (disabled) f.flags |= kDisabledLook;
        f.flags |= kClick;
    }
    if (r.hovered && !disabled) set_cursor(ctx, kCursorHand);
    enter(ctx, field);
    bool has_choice = chosen >= 0 && std::size_t(chosen) < items.size();
    if (has_choice && std::size_t(chosen) < o.item_icons.size() && !o.item_icons[std::size_t(chosen)].empty()) {
        std::int32_t t = add_text(ctx, o.item_icons[std::size_t(chosen)], kFontIcons, 16, pal[kTextDim], 1);
        ctx.nodes[t].align_self = Align::Center;
    }
    std::string_view shown = has_choice ? items[std::size_t(chosen)] : o.placeholder ? *o.placeholder : "Select";
    std::int32_t value = add_text(ctx, shown, kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale,
                                  has_choice ? pal[kText] : pal[kTextMuted], 1.3f);
    ctx.nodes[value].width = fill(1);
    tooltip_when_cut(ctx, id, value, r.hovered && !open);
    std::int32_t chevrons = add_text(ctx, kIconChevronsUpDown, kFontIcons, 16, pal[kTextMuted], 1);
    ctx.nodes[chevrons].align_self = Align::Center;
    end_container(ctx);
    if (lit) {
        ctx.nodes[field].flags |= kPaintAfter;
        set_paint(ctx, field, glow_ring);
    }
    if (r.focus_visible && !open) focus_ring(ctx, field, 1.0f);
    if (outer >= 0) end_container(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = outer >= 0 ? outer : field;

    PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = id;
    show.placement = kBelowLeft;
    show.padding = 6;
    show.gap = 0;
    show.menu = true;
    if (!begin_popup(ctx, show).visible) return false;

    if (o.searchable) {
        std::int32_t search_row = new_node(ctx, 0);
        ctx.nodes[search_row].direction = Direction::Row;
        ctx.nodes[search_row].width = fill(1);
        ctx.nodes[search_row].padding[kTop] = widget_padding(ctx, 2, kSlotSelect + 0, kTop, {}, 255);
        ctx.nodes[search_row].padding[kBottom] = widget_padding(ctx, 4, kSlotSelect + 0, kBottom, {}, 255);
        enter(ctx, search_row);
        std::uint32_t query_id = id_from_label(ctx, "#q");
        for (const PopupRecord& p : ctx.popups)
            if (p.id == popup_id && p.open && ctx.frame == p.opened_frame + 1) ctx.focused_id = query_id;
        TextFieldOptions q;
        q.placeholder = "Search";
        std::string query = state<SelectState>(ctx, id).query;
        string_field(ctx, query_id, query, q, false, kIconSearch);
        state<SelectState>(ctx, id).query = std::move(query);
        end_container(ctx);
    }

    ScrollOptions list;
    list.width = fill(1);
    list.height = fit();
    list.max_height = kSelectListMaxHeight;
    scroll_area(ctx, id_from_label(ctx, "#list"), list);
    const std::string query = state<SelectState>(ctx, id).query;
    int shown_items = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (!query.empty() && (items[k].empty() || !query_matches(items[k], query))) continue;
        ++shown_items;
        push_id(ctx, std::uint32_t(k));
        MenuItemOptions item;
        if (k < o.item_icons.size() && !o.item_icons[k].empty()) item.icon = o.item_icons[k];
        item.checked = std::int32_t(k) == chosen;
        // "##" keeps an item whose text holds "##" showing it whole.
        std::string item_label = std::string(items[k]) + "##item";
        if (menu_item(ctx, item_label, item)) chosen = std::int32_t(k);
        pop_id(ctx);
    }
    if (shown_items == 0) {
        std::int32_t empty = new_node(ctx, 0);
        const float defaults[4] = {10, 0, 10, 10};
        for (int side = 0; side < 4; ++side)
            ctx.nodes[empty].padding[side] = widget_padding(ctx, defaults[side], kSlotSelect, side, {}, 255);
        enter(ctx, empty);
        add_text(ctx, "No results", kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, pal[kTextMuted], 1.3f);
        end_container(ctx);
    }
    end_container(ctx);
    end_popup(ctx);
    return chosen != chosen_before;
}

bool value_column(Ctx& ctx, std::string_view label, std::int32_t count, std::int32_t current, std::int32_t step,
                  bool twelve_hour, std::int32_t& out, bool scroll_to_current) {
    if (step <= 0) step = 1;
    std::uint32_t id = id_from_label(ctx, label);
    Style style;
    style.width = fixed(kValueColumnWidth);
    style.height = fixed(kValueColumnHeight);
    style.padding_left = style.padding_right = 4;
    style.padding_top = style.padding_bottom = kValueColumnEndPadding;
    style.gap = kValueRowGap;
    style.scroll_y = true;
    style.label = label;
    open_node(ctx, style);

    const auto& pal = ctx.theme.palette;
    bool clicked = false;
    std::int32_t current_row = -1;
    std::int32_t index = 0;
    for (std::int32_t e = 0; e < count; e += step, ++index) {
        push_id(ctx, id);
        push_id(ctx, std::uint32_t(e));
        std::uint32_t row_id = ctx.id_count > 0 ? ctx.id_stack[std::size_t(ctx.id_count - 1)] : std::uint32_t(e) + 1;
        pop_id(ctx);
        pop_id(ctx);
        Response r = interact(ctx, row_id, 0);
        SingleValue& glow_bits = state<SingleValue>(ctx, row_id);
        float glow = 0;
        static_assert(sizeof(float) == sizeof(std::uint32_t));
        std::memcpy(&glow, &glow_bits.v, sizeof glow);
        fade(ctx, glow, r.hovered ? 1.0f : 0.0f, kRowFadeSeconds);
        std::memcpy(&state<SingleValue>(ctx, row_id).v, &glow, sizeof glow);

        bool is_current = e == current;
        if (is_current) current_row = index;
        std::int32_t row = new_node(ctx, row_id);
        Node& n = ctx.nodes[row];
        n.direction = Direction::Row;
        n.height = fixed(kValueRowHeight);
        n.width = fill(1);
        n.align = Align::Center;
        n.justify = Justify::Center;
        for (float& radius : n.radii) radius = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
        Colour tint = pal[kHoverTint];
        n.background = is_current ? pal[kSolid]
                                  : with_alpha(tint, std::uint8_t(std::clamp(float(alpha_of(tint)) * glow * 1.3f, 0.0f, 255.0f)));
        n.flags |= kClick;
        if (r.hovered) set_cursor(ctx, kCursorHand);
        enter(ctx, row);
        std::int32_t t = add_text(ctx, value_text(e, twelve_hour), is_current ? kFontMedium : kFontRegular,
                                  ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, is_current ? pal[kOnSolid] : pal[kText], 1);
        ctx.nodes[t].flags |= kTabular;
        end_container(ctx);
        if (r.clicked) {
            out = e;
            clicked = true;
        }
    }
    end_container(ctx);
    if (scroll_to_current && current_row >= 0) {
        ScrollState& scroll = state<ScrollState>(ctx, id);
        scroll.target_y = scroll.offset_y = float(current_row) * (kValueRowHeight + kValueRowGap);
    }
    return clicked;
}

} // namespace quorl
