#include "ui/widgets/pickers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/internal.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr std::uint32_t kTodayKey = 0x70DA7;
constexpr std::string_view kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kWeekdays[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr std::string_view kIconCalendar = "\xEE\x81\xA3"; // U+E063
constexpr std::string_view kIconPrevious = "\xEE\x81\xAE"; // U+E06E
constexpr std::string_view kIconNext = "\xEE\x81\xAF";     // U+E06F
constexpr float kCellHeight = 34;
constexpr float kSquareHeight = 150;
constexpr float kHueBarHeight = 14;

struct FixedToday {
    std::optional<Date> date;
};

struct CalendarView {
    std::int32_t year = 0, month = 1;
    bool initialised = false;
};

struct Fade {
    float value = 0;
};

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

std::int32_t add_text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour, float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, false);
    ctx.nodes[node].line_height = line_height;
    return node;
}

std::uint32_t hashed_id(std::uint32_t parent, std::uint32_t value) {
    std::uint32_t h = parent ^ 0x811C9DC5u;
    for (int i = 0; i < 4; ++i) h = (h ^ ((value >> (8 * i)) & 0xFF)) * 16777619u;
    return finalise_hash(h);
}

void hover_fade(Ctx& ctx, std::uint32_t key, bool hovered) {
    Fade& f = state<Fade>(ctx, key);
    fade_toward(ctx, f.value, hovered ? 1.0f : 0.0f, 0.14f);
}

bool valid(const Date& d) { return d.year > 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31; }

bool before(const Date& a, const Date& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day < b.day;
}

// Finds or makes the popup record; false when the popup list is full.
bool have_popup(Ctx& ctx, std::uint32_t popup_id) {
    if (!popup_open(ctx, popup_id)) set_popup_open(ctx, popup_id, false);
    for (const PopupRecord& p : ctx.popups)
        if (p.id == popup_id) return true;
    return false;
}

Colour field_border(const Ctx& ctx, float hover, float focus) {
    const auto& pal = ctx.theme.palette;
    Colour rest = mix(pal[kBorderStrong], pal[kBorder], 0.5f);
    Colour hovered = mix(rest, pal[kBorderStrong], 0.7f * hover);
    Colour focus_colour = ctx.accent_preset != 0 ? pal[kAccent] : mix(pal[kTextDim], pal[kBorderStrong], 0.4f);
    return mix(hovered, focus_colour, focus);
}

} // namespace

// ---- dates --------------------------------------------------------------------------

void set_fixed_today(Ctx& ctx, std::optional<Date> date) { state<FixedToday>(ctx, kTodayKey).date = date; }

Date today_of(Ctx& ctx) {
    const FixedToday& fixed_today = state<FixedToday>(ctx, kTodayKey);
    if (fixed_today.date) return *fixed_today.date;
    CalendarDate t = today();
    return {t.year, t.month, t.day};
}

bool is_leap_year(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int32_t days_in_month(std::int32_t year, std::int32_t month) {
    static constexpr std::int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kLengths[month - 1];
}

int weekday(std::int32_t y, std::int32_t m, std::int32_t d) {
    static constexpr int kTable[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 1 || m > 12) return 0;
    if (m < 3) y -= 1;
    int w = int((y + y / 4 - y / 100 + y / 400 + kTable[m - 1] + d) % 7);
    return w < 0 ? w + 7 : w;
}

std::string date_text(const Date& d) {
    if (!valid(d)) return {};
    return std::string(kMonths[d.month - 1].substr(0, 3)) + " " + std::to_string(d.day) + ", " + std::to_string(d.year);
}

bool calendar(Ctx& ctx, std::string_view label, Date& date, const CalendarOptions& options) {
    const std::uint32_t id = id_from_label(ctx, label);
    const Date today = today_of(ctx);
    {
        CalendarView& view = state<CalendarView>(ctx, id);
        if (!view.initialised) {
            view.initialised = true;
            Date from = valid(date) ? date : today;
            view.year = from.year;
            view.month = from.month >= 1 && from.month <= 12 ? from.month : 1;
        }
    }
    const auto& pal = ctx.theme.palette;
    Style page;
    page.gap = 8;
    page.width = fixed(kCalendarWidth);
    column(ctx, page);

    CalendarView view = state<CalendarView>(ctx, id);
    Style header;
    header.gap = 2;
    header.width = fill(1);
    header.align = Align::Center;
    header.padding_left = scale_for_density(6, ctx.theme.density);
    row(ctx, header);
    std::string title = std::string(kMonths[view.month - 1]) + " " + std::to_string(view.year);
    std::int32_t t = add_text(ctx, title, kFontMedium, (ctx.theme.sizes[kTextMd] + 1) * ctx.theme.text_scale, pal[kText], 1.3f);
    ctx.nodes[t].width = fill(1);
    push_id(ctx, id);
    ButtonOptions arrow;
    arrow.variant = kButtonGhost;
    arrow.tooltip = "Previous month";
    bool previous = icon_button(ctx, kIconPrevious, arrow);
    arrow.tooltip = "Next month";
    bool next = icon_button(ctx, kIconNext, arrow);
    pop_id(ctx);
    end_container(ctx);
    if (previous) {
        view.month = view.month == 1 ? 12 : view.month - 1;
        if (view.month == 12) --view.year;
    } else if (next) {
        view.month = view.month == 12 ? 1 : view.month + 1;
        if (view.month == 1) ++view.year;
    }

    Style grid;
    grid.direction = Direction::Grid;
    grid.grid_columns = 7;
    grid.gap = 2;
    grid.width = fill(1);
    open_node(ctx, grid);
    for (std::string_view name : kWeekdays) {
        std::int32_t h = add_text(ctx, name, kFontRegular, ctx.theme.sizes[kTextSm] * ctx.theme.text_scale, pal[kTextMuted], 2);
        ctx.nodes[h].text_align = TextAlign::Centre;
        ctx.nodes[h].width = fill(1);
    }
    const int first = weekday(view.year, view.month, 1);
    const int lead = (first + 6) % 7; // days shown from the month before
    std::int32_t prev_year = view.month == 1 ? view.year - 1 : view.year, prev_month = view.month == 1 ? 12 : view.month - 1;
    std::int32_t next_year = view.month == 12 ? view.year + 1 : view.year, next_month = view.month == 12 ? 1 : view.month + 1;
    const std::int32_t length = days_in_month(view.year, view.month);
    const std::int32_t prev_length = days_in_month(prev_year, prev_month);
    bool picked = false;
    CalendarView move_to = view;
    for (int cell = 0; cell < 42; ++cell) {
        Date d;
        int offset = 0; // -1 previous month, 1 next month
        if (cell < lead) {
            d = {prev_year, prev_month, prev_length - lead + 1 + cell};
            offset = -1;
        } else if (cell - lead < length) {
            d = {view.year, view.month, cell - lead + 1};
        } else {
            d = {next_year, next_month, cell - lead - length + 1};
            offset = 1;
        }
        std::uint32_t cell_id = hashed_id(id, std::uint32_t(d.year * 10000 + d.month * 100 + d.day));
        bool disabled = options.has_minimum && before(d, options.minimum);
        Response r = interact(ctx, cell_id, 0);
        hover_fade(ctx, cell_id, r.hovered && !disabled);
        float fade = state<Fade>(ctx, cell_id).value;
        bool chosen = valid(date) && d == date;
        bool is_today = d == today;
        std::int32_t node = new_node(ctx, cell_id);
        {
            Node& n = ctx.nodes[node];
            n.height = fixed(kCellHeight);
            n.width = fill(1);
            for (float& radius : n.radii) radius = kCellHeight / 2;
            n.align = Align::Center;
            n.justify = Justify::Center;
            n.direction = Direction::Row;
            Colour tint = pal[kHoverTint];
            n.background = chosen ? pal[kSolid]
                                  : with_alpha(tint, std::uint8_t(std::clamp(float(alpha_of(tint)) * 1.4f * fade, 0.0f, 255.0f)));
            if (is_today && !chosen) {
                n.border_width = 1;
                n.border_colour = pal[kBorderStrong];
            }
            n.flags |= kClick;
        }
        if (r.hovered && !disabled) set_cursor(ctx, kCursorHand);
        enter(ctx, node);
        Colour ink = chosen ? pal[kOnSolid]
                            : disabled ? with_alpha(pal[kTextMuted], std::uint8_t(float(alpha_of(pal[kTextMuted])) * 0.45f))
                            : offset != 0 ? pal[kTextMuted] : pal[kText];
        add_text(ctx, std::to_string(d.day), chosen || is_today ? kFontMedium : kFontRegular,
                 ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, ink, 1);
        end_container(ctx);
        if (r.clicked && !disabled) {
            date = d;
            picked = true;
            if (offset != 0) move_to = {d.year, d.month, true};
        }
    }
    end_container(ctx); // grid
    end_container(ctx); // column
    state<CalendarView>(ctx, id) = picked ? move_to : view;
    return picked;
}

bool date_field(Ctx& ctx, std::string_view label, Date& date, const DateFieldOptions& o) {
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t popup_id = id ^ kDatePopupKey;
    bool have = have_popup(ctx, popup_id);
    Response r = interact(ctx, id, kFocusable);
    if (have && r.clicked) set_popup_open(ctx, popup_id, !popup_open(ctx, popup_id));
    hover_fade(ctx, id, r.hovered);
    const float hover = state<Fade>(ctx, id).value;
    const auto& pal = ctx.theme.palette;

    Size width = o.width_kind == 0 ? fill(1) : Size{o.width, SizeKind(std::min(o.width_kind - 1, 3))};
    std::int32_t outer = field_label(ctx, o.label, 0, 0).value_or(-1);
    if (outer >= 0) ctx.nodes[outer].width = width;
    std::uint8_t density = effective_density(ctx, o.density);
    float height = ctx.theme.sizes[kHeightMd] + (density == 0 ? -6.0f : density == 2 ? 4.0f : 0.0f);
    std::int32_t box = new_node(ctx, id);
    {
        Node& n = ctx.nodes[box];
        n.direction = Direction::Row;
        n.gap = 8;
        n.align = Align::Center;
        n.height = fixed(height);
        if (o.label) {
            n.width = fill(1);
        } else if (o.width_kind != 0) {
            n.width = width;
        } else {
            n.width = fit();
            n.width_hint = 220;
            n.align_self = Align::Natural;
        }
        n.padding[kRight] = widget_padding(ctx, 12, kSlotField, kRight, o.padding, o.density);
        n.padding[kLeft] = widget_padding(ctx, 10, kSlotField, kLeft, o.padding, o.density);
        for (float& radius : n.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], height / 2);
        n.background = pal[kSurface];
        n.border_width = 1;
        n.border_colour = field_border(ctx, hover, popup_open(ctx, popup_id) ? 1.0f : 0.0f);
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    enter(ctx, box);
    add_text(ctx, kIconCalendar, kFontIcons, 16, pal[kTextMuted], 1);
    std::string shown = date_text(date);
    bool has_date = !shown.empty();
    std::int32_t t = add_text(ctx, has_date ? std::string_view(shown) : o.placeholder.value_or("Pick a date"), kFontRegular,
                              ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, has_date ? pal[kText] : pal[kTextMuted], 1.3f);
    ctx.nodes[t].width = fill(1);
    end_container(ctx);
    if (r.focus_visible) focus_ring(ctx, box, 1.0f);
    if (outer >= 0) end_container(ctx);
    ctx.last_interactive_id = id;

    PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = id;
    show.placement = kBelowLeft;
    show.padding = 12;
    show.gap = 0;
    bool picked = false;
    if (begin_popup(ctx, show).visible) {
        picked = calendar(ctx, "#cal", date, o.calendar);
        if (picked) set_popup_open(ctx, popup_id, false);
        end_popup(ctx);
    }
    return picked;
}

// ---- colours -----------------------------------------------------------------------

Hsv rgb_to_hsv(Colour c) {
    float r = float(red_of(c)) / 255, g = float(green_of(c)) / 255, b = float(blue_of(c)) / 255;
    float v = std::max({r, g, b}), d = v - std::min({r, g, b});
    Hsv out;
    out.value = v;
    out.saturation = v > 0 ? d / v : 0;
    if (d > 0) {
        if (v == r)
            out.hue = 60 * std::fmod((g - b) / d, 6.0f);
        else if (v == g)
            out.hue = 60 * ((b - r) / d + 2);
        else
            out.hue = 60 * ((r - g) / d + 4);
        if (out.hue < 0) out.hue += 360;
    }
    return out;
}

Colour hsv_to_rgb(const Hsv& hsv) {
    float h = hsv.hue, c = hsv.value * hsv.saturation;
    float x = c * (1 - std::fabs(std::fmod(h / 60, 2.0f) - 1)), m = hsv.value - c;
    float r, g, b;
    if (h < 60) r = c, g = x, b = 0;
    else if (h < 120) r = x, g = c, b = 0;
    else if (h < 180) r = 0, g = c, b = x;
    else if (h < 240) r = 0, g = x, b = c;
    else if (h < 300) r = x, g = 0, b = c;
    else r = c, g = 0, b = x;
    auto byte = [&](float v) { return std::uint8_t(std::clamp((v + m) * 255 + 0.5f, 0.0f, 255.0f)); };
    return rgba(byte(r), byte(g), byte(b), 255);
}

bool colour_field(Ctx& ctx, std::string_view label, Colour& colour) {
    const Colour before_call = colour;
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t popup_id = id ^ kColourPopupKey;
    {
        PickerHsv& st = state<PickerHsv>(ctx, id);
        if (!st.initialised) {
            st.initialised = true;
            st.hsv = rgb_to_hsv(colour);
        }
    }
    bool have = have_popup(ctx, popup_id);
    Response r = interact(ctx, id, kFocusable);
    if (have && r.clicked) {
        set_popup_open(ctx, popup_id, !popup_open(ctx, popup_id));
        state<PickerHsv>(ctx, id).hsv = rgb_to_hsv(colour);
    }
    hover_fade(ctx, id ^ 1, r.hovered);
    const float hover = state<Fade>(ctx, id ^ 1).value;
    const auto& pal = ctx.theme.palette;

    std::int32_t box = new_node(ctx, id);
    {
        Node& n = ctx.nodes[box];
        n.direction = Direction::Row;
        n.gap = 8;
        n.align = Align::Center;
        n.height = fixed(36);
        n.padding[kRight] = widget_padding(ctx, 12, kSlotField, kRight, {}, 255);
        n.padding[kLeft] = widget_padding(ctx, 6, kSlotField, kLeft, {}, 255);
        for (float& radius : n.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], 18.0f);
        n.background = pal[kSurface];
        n.border_width = 1;
        n.border_colour = mix(mix(pal[kBorderStrong], pal[kBorder], 0.5f), pal[kBorderStrong], 0.7f * hover);
        n.flags |= kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    enter(ctx, box);
    std::int32_t swatch = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[swatch];
        n.width = fixed(24);
        n.height = fixed(24);
        for (float& radius : n.radii) radius = 12;
        n.background = colour;
        n.border_width = 1;
        n.border_colour = rgba(0, 0, 0, 30);
    }
    char code[8];
    static constexpr char kHex[] = "0123456789ABCDEF";
    code[0] = '#';
    const std::uint8_t bytes[3] = {red_of(colour), green_of(colour), blue_of(colour)};
    for (int i = 0; i < 3; ++i) {
        code[1 + 2 * i] = kHex[bytes[i] >> 4];
        code[2 + 2 * i] = kHex[bytes[i] & 15];
    }
    add_text(ctx, std::string_view(code, 7), kFontMono, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, pal[kText], 1.3f);
    end_container(ctx);
    if (r.focus_visible) focus_ring(ctx, box, 1.0f);
    ctx.last_interactive_id = id;

    PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = id;
    show.placement = kBelowLeft;
    show.width = 240;
    show.padding = 12;
    show.gap = 12;
    if (begin_popup(ctx, show).visible) {
        const std::uint32_t sv_id = id_from_label(ctx, "#sv"), hue_id = id_from_label(ctx, "#hue");
        Response sv = interact(ctx, sv_id, kDrag), bar = interact(ctx, hue_id, kDrag);
        Rect sv_rect = rect_of(ctx, sv_id), bar_rect = rect_of(ctx, hue_id);
        PickerHsv& st = state<PickerHsv>(ctx, id);
        bool changed = false;
        if (sv.held && ctx.buttons_down[0] && sv_rect.width > 0) {
            st.hsv.saturation = std::clamp((ctx.mouse_x - sv_rect.x) / sv_rect.width, 0.0f, 1.0f);
            st.hsv.value = 1 - std::clamp((ctx.mouse_y - sv_rect.y) / sv_rect.height, 0.0f, 1.0f);
            changed = true;
        }
        if (bar.held && ctx.buttons_down[0] && bar_rect.width > 0) {
            st.hsv.hue = std::clamp((ctx.mouse_x - bar_rect.x) / bar_rect.width, 0.0f, 0.9999f) * 360;
            changed = true;
        }
        if (changed) colour = hsv_to_rgb(st.hsv);
        const Hsv hsv = st.hsv;
        const Colour current = colour;

        std::int32_t square = new_node(ctx, sv_id);
        ctx.nodes[square].width = fill(1);
        ctx.nodes[square].height = fixed(kSquareHeight);
        for (float& radius : ctx.nodes[square].radii) radius = 10;
        ctx.nodes[square].flags |= kClick;
        set_paint(ctx, square, [hsv, current](Ctx& c, std::int32_t index) {
            const Node& n = c.nodes[std::size_t(index)];
            Colour pure = hsv_to_rgb({hsv.hue, 1, 1});
            const std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
            const MeshVertex across[4] = {{n.x, n.y, hex(0xffffff)}, {n.x + n.w, n.y, pure},
                                          {n.x + n.w, n.y + n.h, pure}, {n.x, n.y + n.h, hex(0xffffff)}};
            mesh(c, across, quad);
            const MeshVertex down[4] = {{n.x, n.y, rgba(0, 0, 0, 0)}, {n.x + n.w, n.y, rgba(0, 0, 0, 0)},
                                        {n.x + n.w, n.y + n.h, rgba(0, 0, 0, 255)}, {n.x, n.y + n.h, rgba(0, 0, 0, 255)}};
            mesh(c, down, quad);
            bordered_rect(c, {n.x, n.y, n.w, n.h}, Radii::all(10), 0, rgba(0, 0, 0, 30), 1);
            float mx = n.x + hsv.saturation * n.w, my = n.y + (1 - hsv.value) * n.h;
            fill_circle(c, mx, my, 7, hex(0xffffff));
            fill_circle(c, mx, my, 5, current);
        });

        std::int32_t hue_bar = new_node(ctx, hue_id);
        ctx.nodes[hue_bar].width = fill(1);
        ctx.nodes[hue_bar].height = fixed(kHueBarHeight);
        ctx.nodes[hue_bar].flags |= kClick;
        set_paint(ctx, hue_bar, [hue = hsv.hue](Ctx& c, std::int32_t index) {
            const Node& n = c.nodes[std::size_t(index)];
            static constexpr Colour kStops[7] = {hex(0xff0000), hex(0xffff00), hex(0x00ff00), hex(0x00ffff),
                                                 hex(0x0000ff), hex(0xff00ff), hex(0xff0000)};
            push_clip(c, {n.x, n.y, n.w, n.h});
            const std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
            float band = n.w / 6, top = n.y + 2, bottom = n.y + n.h - 2;
            for (int i = 0; i < 6; ++i) {
                float x0 = n.x + band * float(i), x1 = x0 + band;
                const MeshVertex v[4] = {{x0, top, kStops[i]}, {x1, top, kStops[i + 1]},
                                         {x1, bottom, kStops[i + 1]}, {x0, bottom, kStops[i]}};
                mesh(c, v, quad);
            }
            pop_clip(c);
            float mx = n.x + n.w * hue / 360;
            bordered_rect(c, {mx - 4, n.y, 8, n.h}, Radii::all(4), hsv_to_rgb({hue, 1, 1}), hex(0xffffff), 2);
        });

        Style swatches;
        swatches.width = fill(1);
        swatches.justify = Justify::SpaceBetween;
        row(ctx, swatches);
        for (std::size_t i = 0; i < kColourPresets.size(); ++i) {
            std::uint32_t sid = hashed_id(popup_id, std::uint32_t(i));
            Response s = interact(ctx, sid, 0);
            Colour preset = kColourPresets[i];
            bool same = (preset & 0x00FFFFFFu) == (colour & 0x00FFFFFFu);
            std::int32_t node = new_node(ctx, sid);
            Node& n = ctx.nodes[node];
            n.width = fixed(22);
            n.height = fixed(22);
            for (float& radius : n.radii) radius = 11;
            n.background = preset;
            n.flags |= kClick;
            if (same) {
                n.border_width = 2;
                n.border_colour = pal[kRaised];
                n.elevation = 1;
            }
            if (s.hovered) set_cursor(ctx, kCursorHand);
            if (s.clicked) {
                colour = with_alpha(preset, 255);
                state<PickerHsv>(ctx, id).hsv = rgb_to_hsv(colour);
            }
        }
        end_container(ctx);
        end_popup(ctx);
    }
    return colour != before_call;
}

} // namespace quorl
