#include "ui/widgets/commands.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/widgets/field.h"
#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr float kOpenPeriod = 0.28f;
constexpr float kClosePeriod = 0.16f;
constexpr float kScrollMargin = 6;
constexpr float kPaletteIconColumn = 16; // the icon glyph's size

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

std::int32_t add_text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                      float line_height = 1.3f) {
    std::int32_t node = text(ctx, bytes, font, size, colour, false);
    ctx.nodes[node].line_height = line_height;
    return node;
}

std::uint32_t row_id(std::uint32_t palette_id, std::int32_t index) {
    std::uint32_t h = palette_id ^ 0x811C9DC5u;
    auto v = std::uint32_t(index);
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
    return finalise_hash(h);
}

// Semi-implicit spring in substeps of at most 1/240 s; true once settled.
bool spring(Ctx& ctx, float& value, float& velocity, float target, float period, float value_eps, float velocity_eps) {
    if (ctx.theme.motion_scale <= 0 || ctx.frame <= 1) {
        value = target;
        velocity = 0;
        return true;
    }
    return step_spring(ctx, value, velocity, target, period, 2, value_eps, velocity_eps);
}

} // namespace

namespace {

// A row of key caps, one per word of the text (split at spaces).
void palette_key_caps(Ctx& ctx, std::string_view keys) {
    Style caps;
    caps.gap = 3;
    caps.align = Align::Center;
    row(ctx, caps);
    const auto& pal = ctx.theme.palette;
    while (!keys.empty()) {
        std::size_t space = keys.find(' ');
        std::string_view word = keys.substr(0, space);
        keys = space == std::string_view::npos ? std::string_view() : keys.substr(space + 1);
        if (word.empty()) continue;
        Style cap;
        cap.align = Align::Center;
        cap.justify = Justify::Center;
        cap.padding_top = cap.padding_bottom = 1;
        cap.padding_left = cap.padding_right = 5;
        cap.corner_radius = 4;
        cap.min_width = 18;
        cap.background = pal[kSunken];
        cap.border_colour = pal[kBorder];
        cap.border_width = 1;
        row(ctx, cap);
        add_text(ctx, word, kFontMedium, ctx.theme.sizes[kTextXs] * ctx.theme.text_scale, pal[kTextDim], 1.4f);
        end_container(ctx);
    }
    end_container(ctx);
}

} // namespace

std::optional<int> command_score(std::string_view label, std::string_view query) {
    bool only_spaces = std::all_of(query.begin(), query.end(), [](char c) { return c == ' '; });
    if (query.empty()) return 1;
    if (only_spaces) return 0;
    std::size_t p = 0;
    int run = 0, score = 0;
    for (char c : query) {
        if (c == ' ') continue;
        if (p >= label.size()) return std::nullopt;
        ++run;
        int bonus = 0;
        if (core::ascii_lower(label[p]) == core::ascii_lower(c)) {
            bonus = p == 0 || label[p - 1] == ' ' ? 3 : 0;
            ++p;
        } else {
            std::size_t q = p + 1;
            while (q < label.size() && core::ascii_lower(label[q]) != core::ascii_lower(c)) ++q;
            if (q >= label.size()) return std::nullopt;
            run = 1;
            bonus = label[q - 1] == ' ' ? 3 : 0;
            p = q + 1;
        }
        score += run + bonus + 1;
    }
    return score;
}

std::vector<std::int32_t> rank_commands(std::span<const CommandItem> items, std::string_view query) {
    std::vector<std::int32_t> found;
    std::vector<int> scores;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::optional<int> s = command_score(items[i].label.value_or(""), query);
        if (!s) continue;
        found.push_back(std::int32_t(i));
        scores.push_back(*s);
    }
    if (!query.empty() && found.size() >= 2) {
        for (std::size_t i = 1; i < found.size(); ++i) {
            std::int32_t item = found[i];
            int score = scores[i];
            std::size_t j = i;
            while (j > 0 && scores[j - 1] < score) {
                found[j] = found[j - 1];
                scores[j] = scores[j - 1];
                --j;
            }
            found[j] = item;
            scores[j] = score;
        }
    }
    return found;
}

std::int32_t command_palette(Ctx& ctx, bool& open, std::span<const CommandItem> items) {
    const std::uint32_t id = id_from_label(ctx, "#command-palette");
    {
        PaletteState& st = state<PaletteState>(ctx, id);
        if (open && !st.was_open) {
            st.query.clear();
            st.selected = 0;
        }
        st.was_open = open;
        float value = st.value, velocity = st.velocity;
        bool settled = open ? spring(ctx, value, velocity, 1, kOpenPeriod, 0.0025f, 0.025f)
                            : spring(ctx, value, velocity, 0, kClosePeriod, 0.002f, 0.02f);
        PaletteState& again = state<PaletteState>(ctx, id);
        again.value = value;
        again.velocity = velocity;
        if (!open && ((settled && value == 0) || value <= 0.01f)) {
            again.value = again.velocity = 0;
            return -1;
        }
    }
    const std::uint32_t backdrop_id = id ^ kPaletteBackdropKey;
    const std::uint32_t panel_id = id ^ kPalettePanelKey;
    const auto& pal = ctx.theme.palette;
    float t = std::clamp(state<PaletteState>(ctx, id).value, 0.0f, 1.0f);

    std::int32_t chosen = -1;
    if (open) {
        record_modal(ctx, backdrop_id, kPaletteOrder);
        if (ctx.key_presses[kKeyEscape]) {
            open = false;
            ctx.key_presses[kKeyEscape] = 0;
        }
    }

    std::int32_t backdrop = open_layer(ctx, backdrop_id, kPaletteOrder, 0, kFullWindow, 0);
    {
        Node& b = ctx.nodes[backdrop];
        b.id = backdrop_id;
        Colour scrim = pal[kScrim];
        b.background = with_alpha(scrim, std::uint8_t(std::clamp(float(alpha_of(scrim)) * 0.7f * t, 0.0f, 255.0f)));
        b.padding[kTop] = std::max(24.0f, 0.14f * ctx.window_height);
        b.align = Align::Center;
        b.flags |= kClick;
    }
    Response backdrop_response = interact(ctx, backdrop_id, 0);
    if (open && backdrop_response.clicked) open = false;
    bool disabled = !open;
    std::size_t scopes = ctx.disabled_scopes.size();
    begin_disabled(ctx, disabled);

    std::int32_t panel = new_node(ctx, panel_id);
    {
        Node& p = ctx.nodes[panel];
        p.width = fixed(std::min(kPaletteWidth, ctx.window_width - 32));
        p.background = pal[kRaised];
        p.border_width = 1;
        p.border_colour = ctx.theme.panel_outline ? *ctx.theme.panel_outline
                                                  : ctx.dark ? pal[kBorder] : rgba(0, 0, 0, 18);
        for (float& r : p.radii) r = ctx.theme.sizes[kRadiusMd];
        p.elevation = 3;
        p.opacity = t;
        p.scale = 0.96f + 0.04f * t;
        p.translate_y = -8 * (1 - t);
        p.flags |= kHoverArea;
        p.direction = Direction::Column;
    }
    enter(ctx, panel);
    push_label_id(ctx, "#palette");

    std::uint8_t density = ctx.theme.density;
    std::int32_t inner = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[inner];
        n.width = fill(1);
        n.padding[kTop] = n.padding[kBottom] = scale_for_density(8, density);
        n.padding[kLeft] = n.padding[kRight] = scale_for_density(10, density);
        n.gap = 6;
    }
    enter(ctx, inner);

    std::uint32_t query_id = id_from_label(ctx, "#query");
    if (open) ctx.focused_id = query_id;
    TextFieldOptions q;
    q.max_length = kPaletteQueryBytes;
    q.placeholder = "Type a command or search";
    q.icon = kIconSearch;
    std::string query = state<PaletteState>(ctx, id).query;
    std::uint32_t field = string_field(ctx, query_id, query, q, false, std::nullopt);
    state<PaletteState>(ctx, id).query = query;
    if (field & kFieldChanged) state<PaletteState>(ctx, id).selected = 0;

    std::vector<std::int32_t> results = rank_commands(items, query);
    const auto count = std::int32_t(results.size());
    std::uint32_t list_id = id_from_label(ctx, "#list");
    {
        PaletteState& st = state<PaletteState>(ctx, id);
        bool arrow = false;
        if (open && count > 0) {
            if (ctx.key_presses[kKeyDown]) {
                st.selected = (st.selected + 1) % count;
                arrow = true;
            } else if (ctx.key_presses[kKeyUp]) {
                st.selected = (count + st.selected - 1) % count;
                arrow = true;
            }
        }
        if (st.selected >= count) st.selected = std::max(0, count - 1);
        if (arrow) {
            Rect row = rect_of(ctx, row_id(id, results[std::size_t(st.selected)]));
            Rect view = rect_of(ctx, list_id);
            ScrollState& scroll = state<ScrollState>(ctx, list_id);
            if (row.height > 0 && view.height > 0) {
                if (row.y + row.height > view.y + view.height)
                    scroll.target_y += row.y + row.height - (view.y + view.height) + kScrollMargin;
                else if (row.y < view.y)
                    scroll.target_y = std::max(0.0f, scroll.target_y - (view.y - row.y) - kScrollMargin);
            }
        }
    }

    ScrollOptions list;
    list.width = fill(1);
    list.height = fit();
    list.max_height = kPaletteListHeight;
    const std::uint16_t gap_slot = kSlotPalette;
    list.gap = ctx.theme.overrides[gap_slot] ? *ctx.theme.overrides[gap_slot]
                                             : density == 0 ? 4.0f : density == 2 ? 7.5f : 6.0f;
    scroll_area(ctx, list_id, list);
    const float text_sm = ctx.theme.sizes[kTextSm] * ctx.theme.text_scale;
    const float text_md = ctx.theme.sizes[kTextMd] * ctx.theme.text_scale;
    if (count == 0) {
        std::int32_t none = new_node(ctx, 0);
        ctx.nodes[none].width = fill(1);
        ctx.nodes[none].align = Align::Center;
        ctx.nodes[none].padding[kTop] = ctx.nodes[none].padding[kBottom] = 28;
        enter(ctx, none);
        add_text(ctx, "No results found", kFontRegular, text_md, pal[kTextMuted]);
        end_container(ctx);
    }
    std::optional<std::string_view> last_group;
    bool moved = ctx.mouse_x != ctx.previous_mouse_x || ctx.mouse_y != ctx.previous_mouse_y;
    // When any row shown has an icon, every row keeps the icon's column.
    bool icon_column = false;
    for (std::int32_t k = 0; k < count; ++k) icon_column = icon_column || items[std::size_t(results[std::size_t(k)])].icon;
    for (std::int32_t k = 0; k < count; ++k) {
        const CommandItem& item = items[std::size_t(results[std::size_t(k)])];
        if (query.empty() && item.group && item.group != last_group) {
            std::int32_t header = new_node(ctx, 0);
            Node& h = ctx.nodes[header];
            h.padding[kTop] = k == 0 ? 4.0f : 10.0f;
            h.padding[kBottom] = 4;
            h.padding[kLeft] = 10;
            enter(ctx, header);
            add_text(ctx, *item.group, kFontMedium, text_sm, pal[kTextMuted]);
            end_container(ctx);
            last_group = item.group;
        }
        std::uint32_t rid = row_id(id, results[std::size_t(k)]);
        Response r = interact(ctx, rid, 0);
        PaletteState& st = state<PaletteState>(ctx, id);
        if (r.hovered && moved) st.selected = k;
        bool selected = st.selected == k;
        std::int32_t row_node = new_node(ctx, rid);
        {
            Node& n = ctx.nodes[row_node];
            n.direction = Direction::Row;
            n.width = fill(1);
            n.height = fixed(kPaletteRowHeight);
            n.padding[kLeft] = n.padding[kRight] = 12;
            n.gap = 12;
            n.align = Align::Center;
            for (float& radius : n.radii) radius = std::max(0.0f, ctx.theme.sizes[kRadiusMd] - 6);
            n.background = selected ? pal[kPressTint] : 0;
            n.flags |= kClick;
        }
        if (r.hovered) set_cursor(ctx, kCursorHand);
        enter(ctx, row_node);
        if (icon_column) {
            std::int32_t icon = item.icon ? add_text(ctx, *item.icon, kFontIcons, 16, selected ? pal[kText] : pal[kTextDim], 1)
                                          : new_node(ctx, 0);
            ctx.nodes[icon].width = fixed(kPaletteIconColumn);
        }
        std::int32_t name = add_text(ctx, item.label.value_or(""), kFontRegular,
                                     (ctx.theme.sizes[kTextMd] + 0.5f) * ctx.theme.text_scale, pal[kText]);
        ctx.nodes[name].width = fill(1);
        tooltip_when_cut(ctx, rid, name, r.hovered);
        if (item.shortcut) palette_key_caps(ctx, *item.shortcut);
        end_container(ctx);
        bool enter_pressed = open && selected && ctx.key_presses[kKeyEnter];
        if (chosen < 0 && open && (r.clicked || enter_pressed)) {
            chosen = results[std::size_t(k)];
            if (enter_pressed) ctx.key_presses[kKeyEnter] = 0;
        }
    }
    end_container(ctx); // the list
    end_container(ctx); // the inner column

    std::int32_t footer = new_node(ctx, 0);
    {
        Node& f = ctx.nodes[footer];
        f.direction = Direction::Row;
        f.width = fill(1);
        f.background = pal[kSunken];
        f.padding[kTop] = f.padding[kBottom] = 10;
        f.padding[kLeft] = f.padding[kRight] = 14;
        f.gap = 16;
        f.align = Align::Center;
        f.radii[2] = f.radii[3] = std::max(0.0f, ctx.theme.sizes[kRadiusMd] - 1);
    }
    enter(ctx, footer);
    const std::string_view hints[3][2] = {{"\xE2\x86\x91 \xE2\x86\x93", "Navigate"}, {"\xE2\x86\xB5", "Select"}, {"Esc", "Close"}};
    for (const auto& hint : hints) {
        Style pair;
        pair.gap = 6;
        pair.align = Align::Center;
        row(ctx, pair);
        palette_key_caps(ctx, hint[0]);
        add_text(ctx, hint[1], kFontRegular, text_sm, pal[kTextDim]);
        end_container(ctx);
    }
    end_container(ctx); // footer

    pop_id(ctx);
    end_container(ctx); // panel
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    end_container(ctx); // backdrop layer
    if (!ctx.layer_id_stack.empty()) {
        ctx.current_layer = ctx.layer_id_stack.back();
        ctx.layer_id_stack.pop_back();
    }
    if (chosen >= 0) open = false;
    state<PaletteState>(ctx, id).was_open = open;
    return chosen;
}

} // namespace quorl
