#include "ui/widgets/calendar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr std::string_view kIconCalendar = "\xEE\x81\xA3"; // U+E063
constexpr std::string_view kIconPrevious = "\xEE\x81\xAE"; // U+E06E
constexpr std::string_view kIconNext = "\xEE\x81\xAF";     // U+E06F
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
constexpr std::array<std::string_view, 7> kWeekdayLabels = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr float kHeaderHeight = 30;
constexpr float kMonthGap = 24;
constexpr float kPresetsWidth = 156;
constexpr float kWideFrom = 437;      // available width for presets beside the calendar
constexpr float kTwoMonthsWide = 713; // with presets beside
constexpr float kTwoMonthsNarrow = 556;
constexpr float kWindowMargin = 16;

struct Hover {
    float value = 0;
};

bool has_start(const DateRange& r) { return r.start_year != 0; }
bool has_end(const DateRange& r) { return r.start_year != 0 && r.end_year != 0; }
Date start_of(const DateRange& r) { return {r.start_year, r.start_month, r.start_day}; }
Date end_of(const DateRange& r) { return {r.end_year, r.end_month, r.end_day}; }

DateRange span(const Date& a, const Date& b) { return {a.year, a.month, a.day, b.year, b.month, b.day}; }

float density_term(std::uint8_t density) { return density == 0 ? -6.0f : density >= 2 ? 4.0f : 0.0f; }

void open_child(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

// The trigger's hover value, moved toward the pointer's state.
float trigger_hover(Ctx& ctx, std::uint32_t id, bool hovered) {
    float& value = state<Hover>(ctx, id).value;
    approach(ctx, value, hovered ? 1.0f : 0.0f);
    return value;
}

} // namespace

// ---- day numbers ------------------------------------------------------------------

std::int32_t day_number(const Date& d) {
    // Years counted from March, so that the leap day ends the year.
    const std::int64_t y = std::int64_t(d.year) - (d.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t m = d.month > 2 ? d.month - 3 : d.month + 9;
    const std::int64_t day_of_year = (153 * m + 2) / 5 + d.day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return std::int32_t(era * 146097 + day_of_era - 719468);
}

Date date_of_day(std::int32_t day) {
    const std::int64_t z = std::int64_t(day) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t day_of_era = z - era * 146097;
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const std::int64_t d = day_of_year - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {std::int32_t(year_of_era + era * 400 + (m <= 2 ? 1 : 0)), std::int32_t(m), std::int32_t(d)};
}

int weekday_of_day(std::int32_t day) {
    int w = int((std::int64_t(day) + 3) % 7);
    return w < 0 ? w + 7 : w;
}

std::string_view month_name(std::int32_t month) {
    if (month < 1 || month > 12) return {};
    return kMonthNames[std::size_t(month - 1)];
}

std::array<RangePreset, kRangePresets> range_presets(const Date& today) {
    const std::int32_t t = day_number(today);
    const Date first_of_month{today.year, today.month, 1};
    const Date last_month_end = date_of_day(day_number(first_of_month) - 1);
    const Date last_month_start{last_month_end.year, last_month_end.month, 1};
    return {{
        {"Today", span(today, today)},
        {"Yesterday", span(date_of_day(t - 1), date_of_day(t - 1))},
        {"Last 7 days", span(date_of_day(t - 6), today)},
        {"Last 30 days", span(date_of_day(t - 29), today)},
        {"This month", span(first_of_month, today)},
        {"Last month", span(last_month_start, last_month_end)},
        {"This year", span({today.year, 1, 1}, today)},
    }};
}

// ---- trigger -------------------------------------------------------------------------

bool picker_popup_record(Ctx& ctx, std::uint32_t key) {
    for (const PopupRecord& p : ctx.popups)
        if (p.id == key) return true;
    set_popup_open(ctx, key, false); // reuses a spent record or adds one
    for (const PopupRecord& p : ctx.popups)
        if (p.id == key) return true;
    return false;
}

std::int32_t picker_trigger(Ctx& ctx, std::uint32_t id, bool hovered, float hover, bool open, float width,
                            std::uint8_t width_mode, float default_width, bool inside_label) {
    const auto& p = ctx.theme.palette;
    const std::uint8_t density = effective_density(ctx, 255);
    const float height = ctx.theme.sizes[kHeightMd] + density_term(density);
    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[std::size_t(node)];
    n.direction = Direction::Row;
    n.align = Align::Center;
    n.gap = 8;
    n.min_h = height;
    if (inside_label) {
        n.width = fill(1);
    } else if (width_mode == 0 && width <= 0) {
        n.width_hint = default_width;
        n.align_self = Align::Natural;
    } else if (width_mode == 0) {
        n.width = fill(1);
    } else if (auto size = size_from_kind(width, width_mode)) {
        n.width = *size;
    } else {
        n.width = Size{width, SizeKind(width_mode)};
    }
    const std::array<float, 4> bases = {3, 10, 3, 12};
    for (int side = 0; side < 4; ++side)
        n.padding[side] = widget_padding(ctx, bases[std::size_t(side)], kSlotField, side, {}, density);
    for (float& radius : n.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], height / 2);
    n.background = p[kSurface];
    n.border_width = 1;
    const Colour base = mix(p[kBorderStrong], p[kBorder], 0.5f);
    const Colour hovered_colour = mix(base, p[kBorderStrong], 0.7f * hover);
    const Colour focus = has_accent(ctx) ? p[kAccent] : mix(p[kTextDim], p[kBorderStrong], 0.4f);
    n.border_colour = open ? focus : hovered_colour;
    n.flags |= kClick;
    hand_cursor_if(ctx, hovered);
    open_child(ctx, node);
    return node;
}

// ---- month calendar --------------------------------------------------------------

namespace {

struct Shown {
    std::int32_t lo = 0, hi = 0, other = 0;
    bool single = true, start = false;
};

Shown shown_range(const DateRange& range, const CalendarState& cal) {
    Shown s;
    if (!has_start(range)) return s;
    s.start = true;
    const std::int32_t start = day_number(start_of(range));
    if (cal.selecting && cal.hovering) {
        s.lo = std::min(start, cal.hovered_day);
        s.hi = std::max(start, cal.hovered_day);
        s.other = cal.hovered_day;
        s.single = false;
    } else if (has_end(range)) {
        const std::int32_t end = day_number(end_of(range));
        s.lo = std::min(start, end);
        s.hi = std::max(start, end);
        s.other = end;
        s.single = false;
    } else {
        s.lo = s.hi = s.other = start;
    }
    return s;
}

void month_header(Ctx& ctx, CalendarState& view, std::int32_t year, std::int32_t month, bool first, bool last) {
    const auto& p = ctx.theme.palette;
    std::int32_t header = new_node(ctx, 0);
    {
        Node& h = ctx.nodes[std::size_t(header)];
        h.direction = Direction::Row;
        h.align = Align::Center;
        h.justify = Justify::Center;
        h.width = fill(1);
        h.height = fixed(kHeaderHeight);
    }
    open_child(ctx, header);
    auto arrow = [&](std::string_view glyph, std::string_view tip) {
        ButtonOptions o;
        o.tooltip = tip;
        bool clicked = icon_button(ctx, glyph, o);
        ctx.nodes[std::size_t(ctx.last_node)].width = fixed(kHeaderHeight);
        ctx.nodes[std::size_t(ctx.last_node)].height = fixed(kHeaderHeight);
        return clicked;
    };
    if (first) {
        if (arrow(kIconPrevious, "Previous month")) {
            view.view_month = view.view_month == 1 ? 12 : view.view_month - 1;
            if (view.view_month == 12) --view.view_year;
        }
    } else {
        spacer(ctx, kHeaderHeight);
    }
    std::string title = std::string(month_name(month)) + " " + std::to_string(year);
    std::int32_t t = text_node(ctx, title, kFontMedium, text_size(ctx, kTextMd), p[kText], false, 1.3f);
    ctx.nodes[std::size_t(t)].width = fill(1);
    ctx.nodes[std::size_t(t)].text_align = TextAlign::Centre;
    if (last) {
        if (arrow(kIconNext, "Next month")) {
            view.view_month = view.view_month == 12 ? 1 : view.view_month + 1;
            if (view.view_month == 1) ++view.view_year;
        }
    } else {
        spacer(ctx, kHeaderHeight);
    }
    end_container(ctx);
}

} // namespace

bool month_calendar(Ctx& ctx, std::string_view id_label, DateRange& range, int months) {
    const auto& p = ctx.theme.palette;
    const std::uint32_t id = id_from_label(ctx, id_label);
    const Date today = today_of(ctx);
    const std::int32_t today_day = day_number(today);

    CalendarState cal = state<CalendarState>(ctx, id);
    if (!cal.initialised) {
        const Date from = has_start(range) ? start_of(range) : today;
        cal.view_year = from.year;
        cal.view_month = std::clamp(from.month, 1, 12);
        cal.initialised = true;
    }
    const int count = months < 2 ? 1 : 2;
    const Shown shown = shown_range(range, cal);
    const Colour range_fill = has_accent(ctx) ? mix(p[kSurface], p[kAccent], ctx.dark ? 0.22f : 0.14f) : p[kPressTint];
    bool changed = false;
    bool hovering = false;
    std::int32_t hovered_day = 0;
    std::optional<std::int32_t> clicked;

    std::int32_t outer = new_node(ctx, id);
    ctx.nodes[std::size_t(outer)].direction = Direction::Row;
    ctx.nodes[std::size_t(outer)].gap = kMonthGap;
    // Months of five and six weeks start at the same top.
    ctx.nodes[std::size_t(outer)].align = Align::Start;
    open_child(ctx, outer);
    push_id(ctx, id);
    const CalendarState before = cal;
    for (int t = 0; t < count; ++t) {
        std::int32_t year = before.view_year, month = before.view_month + t;
        if (month > 12) {
            month -= 12;
            ++year;
        }
        std::int32_t column_node = new_node(ctx, 0);
        ctx.nodes[std::size_t(column_node)].width = fixed(kMonthColumnWidth);
        ctx.nodes[std::size_t(column_node)].gap = 8;
        open_child(ctx, column_node);
        month_header(ctx, cal, year, month, t == 0, t == count - 1);

        std::int32_t grid = new_node(ctx, 0);
        {
            Node& g = ctx.nodes[std::size_t(grid)];
            g.direction = Direction::Grid;
            g.grid_columns = 7;
            g.width = fill(1);
        }
        open_child(ctx, grid);
        for (std::string_view name : kWeekdayLabels) {
            std::int32_t w = text_node(ctx, name, kFontRegular, text_size(ctx, kTextSm), p[kTextMuted], false, 2.2f);
            ctx.nodes[std::size_t(w)].width = fill(1);
            ctx.nodes[std::size_t(w)].text_align = TextAlign::Centre;
        }
        const std::int32_t first = day_number({year, month, 1});
        const int offset = weekday_of_day(first);
        const std::int32_t length = days_in_month(year, month);
        for (int i = 0; i < 42; ++i) {
            const int d = i - offset;
            if (d < 0 || d >= length) {
                if (i >= 35) break;
                std::int32_t blank = new_node(ctx, 0);
                ctx.nodes[std::size_t(blank)].width = fill(1);
                ctx.nodes[std::size_t(blank)].height = fixed(kDayCellHeight);
                continue;
            }
            const std::int32_t n = first + d;
            const std::uint32_t cell_id = salted_hash(id, {std::uint32_t(n)});
            const Response r = interact(ctx, cell_id, kFocusable);
            float& hover_value = state<Hover>(ctx, cell_id).value;
            approach(ctx, hover_value, r.hovered ? 1.0f : 0.0f);
            if (r.hovered) {
                hovering = true;
                hovered_day = n;
            }
            DayCellPaint look;
            look.hover = hover_value * 1.4f;
            look.range = range_fill;
            look.selected_colour = p[kSolid];
            look.hover_colour = p[kHoverTint];
            look.today_colour = p[kBorderStrong];
            look.in_range = shown.start && shown.lo < shown.hi && !shown.single && n >= shown.lo && n <= shown.hi;
            const int wd = weekday_of_day(n);
            look.range_starts = n == shown.lo || d == 0 || wd == 0;
            look.range_ends = n == shown.hi || d == length - 1 || wd == 6;
            look.selected = shown.start && (n == day_number(start_of(range)) || (!shown.single && n == shown.other));
            look.today = n == today_day;
            const bool ring = r.focus_visible;

            std::int32_t cell = new_node(ctx, cell_id);
            {
                Node& c = ctx.nodes[std::size_t(cell)];
                c.direction = Direction::Row;
                c.align = Align::Center;
                c.justify = Justify::Center;
                c.width = fill(1);
                c.height = fixed(kDayCellHeight);
                for (float& radius : c.radii) radius = kDayCellHeight / 2;
                c.flags |= kClick;
            }
            set_paint(ctx, cell, [look, ring](Ctx& c, std::int32_t index) {
                paint_day_cell(c, node_rect(c, index), look);
                if (ring) paint_focus_ring(c, node_rect(c, index), Radii::all(kDayCellHeight / 2));
            });
            open_child(ctx, cell);
            text_node(ctx, std::to_string(d + 1), look.selected ? kFontMedium : kFontRegular, text_size(ctx, kTextMd),
                      look.selected ? p[kOnSolid] : p[kText], false, 1.0f);
            end_container(ctx);
            hand_cursor_if(ctx, r.hovered);
            if (r.clicked) clicked = n;
        }
        end_container(ctx); // grid
        end_container(ctx); // month column
    }
    pop_id(ctx);
    end_container(ctx);

    if (clicked) {
        const Date day = date_of_day(*clicked);
        if (cal.selecting && has_start(range)) {
            const Date start = start_of(range);
            range = *clicked < day_number(start) ? span(day, start) : span(start, day);
            cal.selecting = false;
        } else {
            range = DateRange{day.year, day.month, day.day, 0, 1, 1};
            cal.selecting = true;
        }
        changed = true;
    }
    cal.hovering = hovering;
    cal.hovered_day = hovered_day;
    state<CalendarState>(ctx, id) = cal;
    ctx.last_interactive_id = id;
    ctx.last_node = outer;
    return changed;
}

// ---- date range picker -----------------------------------------------------------

bool date_range_picker(Ctx& ctx, std::string_view label, DateRange& range, const DateRangePickerOptions& o) {
    const auto& p = ctx.theme.palette;
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t key = id ^ kRangePopupKey;
    const bool have_record = picker_popup_record(ctx, key);
    const Response r = interact(ctx, id, kFocusable);
    if (have_record && r.clicked) set_popup_open(ctx, key, !popup_open(ctx, key));
    const float hover = trigger_hover(ctx, id, r.hovered);
    const bool open = have_record && popup_open(ctx, key);
    const std::uint8_t density = effective_density(ctx, 255);
    bool changed = false;

    const bool labelled = field_label(ctx, o.label, o.width, o.width_mode).has_value();
    std::int32_t trigger = picker_trigger(ctx, id, r.hovered, hover, open, o.width, o.width_mode, kRangeTriggerWidth, labelled);
    ctx.nodes[std::size_t(trigger)].height = fixed(ctx.theme.sizes[kHeightMd] + density_term(density));
    icon_node(ctx, kIconCalendar, 16, p[kTextMuted]);
    const std::string text = date_range_label(range);
    const bool empty = text.empty();
    std::int32_t t = text_node(ctx, empty ? o.placeholder.value_or("Pick a date range") : std::string_view(text), kFontRegular,
                               text_size(ctx, kTextMd), empty ? p[kTextMuted] : p[kText], false, 1.3f);
    ctx.nodes[std::size_t(t)].width = fill(1);
    end_container(ctx);
    focus_ring(ctx, trigger, r.focus_visible ? 1.0f : 0.0f);
    if (labelled) end_container(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = trigger;
    if (!have_record) return false;

    PopupShow show;
    show.popup_id = key;
    show.anchor_id = id;
    show.padding = 0;
    show.gap = 0;
    if (!begin_popup(ctx, show).visible) return false;
    if (!ctx.parent_stack.empty()) ctx.nodes[std::size_t(ctx.parent_stack.back())].max_h = kNoMaximum;

    const float available = ctx.window_width - kWindowMargin;
    const bool wide = available >= kWideFrom && !o.compact;
    const int months = (wide ? available >= kTwoMonthsWide : available >= kTwoMonthsNarrow) ? 2 : 1;
    std::int32_t body = new_node(ctx, 0);
    ctx.nodes[std::size_t(body)].direction = o.compact || available >= kWideFrom ? Direction::Row : Direction::Column;
    ctx.nodes[std::size_t(body)].align = Align::Stretch;
    open_child(ctx, body);

    if (!o.compact) {
        std::int32_t panel = new_node(ctx, 0);
        {
            Node& n = ctx.nodes[std::size_t(panel)];
            n.gap = 2;
            for (int side = 0; side < 4; ++side) n.padding[side] = widget_padding(ctx, 8, kSlotMenu, side, {}, density);
            if (wide) {
                n.width = fixed(kPresetsWidth);
            } else {
                n.direction = Direction::Grid;
                n.grid_columns = 2;
                n.width = fill(1);
            }
        }
        open_child(ctx, panel);
        const auto presets = range_presets(today_of(ctx));
        for (int i = 0; i < kRangePresets; ++i) {
            const RangePreset& preset = presets[std::size_t(i)];
            push_id(ctx, std::uint32_t(i));
            MenuItemOptions item;
            item.checked = has_end(range) && day_number(start_of(range)) == day_number(start_of(preset.range)) &&
                           day_number(end_of(range)) == day_number(end_of(preset.range));
            // A chosen item closes every popup; presets leave them as they were.
            std::vector<bool> was_open;
            for (const PopupRecord& record : ctx.popups) was_open.push_back(record.open);
            if (menu_item(ctx, preset.text, item)) {
                for (std::size_t k = 0; k < was_open.size() && k < ctx.popups.size(); ++k) ctx.popups[k].open = was_open[k];
                range = preset.range;
                changed = true;
            }
            pop_id(ctx);
        }
        end_container(ctx);

        std::int32_t divider = new_node(ctx, 0);
        Node& d = ctx.nodes[std::size_t(divider)];
        d.background = p[kBorder];
        if (wide) {
            d.width = fixed(1);
            d.align_self = Align::Stretch;
        } else {
            d.height = fixed(1);
            d.width = fill(1);
            d.align_self = Align::Stretch;
        }
    }

    std::int32_t wrapper = new_node(ctx, 0);
    for (int side = 0; side < 4; ++side)
        ctx.nodes[std::size_t(wrapper)].padding[side] = widget_padding(ctx, 14, kSlotPopup, side, {}, density);
    open_child(ctx, wrapper);
    const bool was_selecting = state<CalendarState>(ctx, id_from_label(ctx, "#rcal")).selecting;
    if (month_calendar(ctx, "#rcal", range, months)) {
        changed = true;
        if (was_selecting && has_end(range)) set_popup_open(ctx, key, false);
    }
    end_container(ctx); // wrapper
    end_container(ctx); // body
    end_popup(ctx);
    ctx.last_interactive_id = id;
    ctx.last_node = trigger;
    return changed;
}

} // namespace quorl
