// Day numbers, the month grid, range clicks, presets and the date range
// picker's popover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/calendar.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

DateRange day(int y, int m, int d) { return {y, m, d, 0, 1, 1}; }
DateRange span(int y1, int m1, int d1, int y2, int m2, int d2) { return {y1, m1, d1, y2, m2, d2}; }

void expect_range(const DateRange& r, const DateRange& want) {
    EXPECT_EQ(r.start_year, want.start_year);
    EXPECT_EQ(r.start_month, want.start_month);
    EXPECT_EQ(r.start_day, want.start_day);
    EXPECT_EQ(r.end_year, want.end_year);
    if (want.end_year != 0) {
        EXPECT_EQ(r.end_month, want.end_month);
        EXPECT_EQ(r.end_day, want.end_day);
    }
}

std::size_t count_text(const Ctx& ctx, std::string_view t) {
    std::size_t n = 0;
    for (const Node& node : ctx.nodes)
        n += (node.flags & kTextNode) && std::string_view(ctx.text_arena).substr(node.text_start, node.text_length) == t;
    return n;
}

TEST(DayNumber, known_days_weekdays_and_round_trips) {
    struct Case {
        Date date;
        std::int32_t day;
        int weekday;
    } cases[] = {
        {{1970, 1, 1}, 0, 3},       {{1969, 12, 31}, -1, 2},  {{2000, 3, 1}, 11017, 2},
        {{2026, 1, 5}, 20458, 0},   {{1900, 3, 1}, -25508, 3}, {{1600, 2, 29}, -135081, 1},
        {{2024, 2, 29}, 19782, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(day_number(c.date), c.day) << c.date.year << "-" << c.date.month << "-" << c.date.day;
        EXPECT_EQ(date_of_day(c.day), c.date) << c.day;
        EXPECT_EQ(weekday_of_day(c.day), c.weekday) << c.day;
    }
    for (std::int32_t n = -800000; n <= 800000; n += 997) {
        Date d = date_of_day(n);
        ASSERT_EQ(day_number(d), n);
        ASSERT_GE(d.day, 1);
        ASSERT_LE(d.day, days_in_month(d.year, d.month));
    }
}

TEST(RangePresets, computed_from_today) {
    auto jan = range_presets({2026, 1, 15});
    EXPECT_EQ(jan[0].text, "Today");
    expect_range(jan[0].range, span(2026, 1, 15, 2026, 1, 15));
    expect_range(jan[1].range, span(2026, 1, 14, 2026, 1, 14));
    expect_range(jan[2].range, span(2026, 1, 9, 2026, 1, 15));
    expect_range(jan[3].range, span(2025, 12, 17, 2026, 1, 15));
    expect_range(jan[4].range, span(2026, 1, 1, 2026, 1, 15));
    EXPECT_EQ(jan[5].text, "Last month");
    expect_range(jan[5].range, span(2025, 12, 1, 2025, 12, 31));
    expect_range(jan[6].range, span(2026, 1, 1, 2026, 1, 15));
    auto leap = range_presets({2024, 3, 1});
    expect_range(leap[1].range, span(2024, 2, 29, 2024, 2, 29));
    expect_range(leap[5].range, span(2024, 2, 1, 2024, 2, 29));
}

// A one-month calendar showing the month of its range's start.
struct OneMonth {
    DateRange range;
    bool changed = false;
    WidgetScreen screen;
    explicit OneMonth(DateRange r)
        : range(r), screen([this](Ctx& ctx) { changed = month_calendar(ctx, "cal", range, 1) || changed; }) {
        screen.ctx.window_width = 600;
        screen.ctx.window_height = 500;
        set_fixed_today(screen.ctx, Date{2026, 1, 15});
        screen.frames(2);
    }
    const Node* cell_text(int d) const { return screen.text_node(std::to_string(d)); }
    void click_day(int d) {
        const Node* t = cell_text(d);
        ASSERT_NE(t, nullptr) << d;
        screen.click(t->x + t->w / 2, t->y + t->h / 2);
    }
    std::size_t grid_children() const {
        const Node* mo = screen.text_node("Mo");
        return mo ? screen.ctx.nodes[std::size_t(mo->parent)].child_count : 0;
    }
};

TEST(MonthCalendar, month_lengths_and_rows) {
    struct Case {
        DateRange start;
        int days;
        std::size_t cells; // day and blank cells after the weekday labels
    } cases[] = {
        {day(2024, 2, 3), 29, 35},  // Thursday start
        {day(2100, 2, 3), 28, 35},  // Monday start: four rows and a blank fifth
        {day(2000, 2, 3), 29, 35},
        {day(2026, 8, 3), 31, 36},  // 31 days from a Saturday: a sixth row of one
        {day(2021, 2, 3), 28, 35},  // Monday start
    };
    for (const Case& c : cases) {
        OneMonth m(c.start);
        EXPECT_NE(m.cell_text(c.days), nullptr) << c.start.start_year;
        EXPECT_EQ(m.cell_text(c.days + 1), nullptr) << c.start.start_year;
        EXPECT_EQ(m.grid_children(), 7 + c.cells) << c.start.start_year << "-" << c.start.start_month;
    }
}

TEST(MonthCalendar, first_day_sits_under_its_weekday) {
    struct Case {
        DateRange start;
        const char* column;
    } cases[] = {{day(2026, 6, 10), "Mo"}, {day(2026, 3, 10), "Su"}, {day(2026, 1, 10), "Th"}};
    for (const Case& c : cases) {
        OneMonth m(c.start);
        const Node* one = m.cell_text(1);
        const Node* head = m.screen.text_node(c.column);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(head, nullptr);
        const Node& cell = m.screen.ctx.nodes[std::size_t(one->parent)];
        EXPECT_NEAR(cell.x + cell.w / 2, head->x + head->w / 2, 1.0f) << c.column;
    }
}

TEST(MonthCalendar, two_clicks_make_an_ordered_range) {
    OneMonth m(DateRange{});
    ASSERT_NE(m.screen.text_node("January 2026"), nullptr); // today's month without a range
    m.click_day(20);
    expect_range(m.range, day(2026, 1, 20));
    EXPECT_TRUE(m.changed);
    m.changed = false;
    m.click_day(12); // before the start: the two swap
    expect_range(m.range, span(2026, 1, 12, 2026, 1, 20));
    EXPECT_TRUE(m.changed);
    m.click_day(25); // a new range starts
    expect_range(m.range, day(2026, 1, 25));
    m.click_day(27);
    expect_range(m.range, span(2026, 1, 25, 2026, 1, 27));
}

TEST(MonthCalendar, arrows_move_the_view_across_years) {
    OneMonth m(day(2026, 1, 3));
    // The arrows sit on either side of the title.
    const Node* title = m.screen.text_node("January 2026");
    ASSERT_NE(title, nullptr);
    const Node& header = m.screen.ctx.nodes[std::size_t(title->parent)];
    const Node& left = m.screen.ctx.nodes[std::size_t(header.first_child)];
    m.screen.click(left.x + left.w / 2, left.y + left.h / 2);
    m.screen.frame();
    ASSERT_NE(m.screen.text_node("December 2025"), nullptr);
    const Node* t2 = m.screen.text_node("December 2025");
    const Node& header2 = m.screen.ctx.nodes[std::size_t(t2->parent)];
    const Node& right = m.screen.ctx.nodes[std::size_t(header2.last_child)];
    m.screen.click(right.x + right.w / 2, right.y + right.h / 2);
    m.screen.click(right.x + right.w / 2, right.y + right.h / 2);
    m.screen.frame();
    EXPECT_NE(m.screen.text_node("February 2026"), nullptr);
}

TEST(MonthCalendar, band_and_endpoints_of_a_range) {
    OneMonth m(span(2026, 1, 12, 2026, 1, 20));
    const Node* start = m.cell_text(12);
    const Node* inside = m.cell_text(15);
    const Node* outside = m.cell_text(22);
    ASSERT_TRUE(start && inside && outside);
    const Colour on_primary = m.screen.ctx.theme.palette[kOnSolid];
    EXPECT_EQ(start->text_colour, on_primary);
    EXPECT_EQ(m.cell_text(20)->text_colour, on_primary);
    EXPECT_NE(inside->text_colour, on_primary);
    EXPECT_NE(outside->text_colour, on_primary);
}

struct Picker {
    DateRange range;
    DateRangePickerOptions options;
    int changes = 0;
    std::int32_t trigger = -1;
    WidgetScreen screen;
    explicit Picker(float window_width, bool compact = false)
        : screen([this](Ctx& ctx) {
              changes += date_range_picker(ctx, "Dates", range, options);
              trigger = ctx.last_node;
          }) {
        options.compact = compact;
        screen.ctx.window_width = window_width;
        screen.ctx.window_height = 700;
        set_fixed_today(screen.ctx, Date{2026, 1, 15});
        screen.frames(2);
    }
    void open() {
        const Node& t = screen.ctx.nodes[std::size_t(trigger)];
        screen.click(t.x + t.w / 2, t.y + t.h / 2);
        screen.frames(20);
    }
    bool is_open() const { return popup_open(screen.ctx, id_from_label(screen.ctx, "Dates") ^ kRangePopupKey); }
};

TEST(DateRangePicker, trigger_shows_placeholder_or_range) {
    Picker p(900);
    EXPECT_NE(p.screen.text_node("Pick a date range"), nullptr);
    EXPECT_FLOAT_EQ(p.screen.ctx.nodes[std::size_t(p.trigger)].h, 36);
    EXPECT_FLOAT_EQ(p.screen.ctx.nodes[std::size_t(p.trigger)].w, 280);
    p.range = span(2026, 1, 5, 2026, 2, 3);
    p.screen.frame();
    EXPECT_NE(p.screen.text_node("Jan 5 \u2013 Feb 3, 2026"), nullptr);
    p.range = DateRange{0, 1, 1, 2026, 2, 3}; // an end without a start is no range
    p.screen.frame();
    EXPECT_NE(p.screen.text_node("Pick a date range"), nullptr);
}

TEST(DateRangePicker, months_and_presets_follow_the_window_width) {
    struct Case {
        float width;
        bool compact;
        std::size_t months;
        bool presets;
    } cases[] = {
        {16 + 555, false, 1, true}, {16 + 556, false, 1, true}, {16 + 713, false, 2, true},
        {16 + 556, true, 2, false}, {16 + 400, false, 1, true}, {16 + 400, true, 1, false},
    };
    for (const Case& c : cases) {
        Picker p(c.width, c.compact);
        p.open();
        ASSERT_TRUE(p.is_open());
        EXPECT_EQ(count_text(p.screen.ctx, "Mo"), c.months) << c.width << " " << c.compact;
        EXPECT_EQ(p.screen.text_node("Last 7 days") != nullptr, c.presets) << c.width << " " << c.compact;
    }
}

TEST(DateRangePicker, presets_keep_it_open_and_a_finished_range_closes_it) {
    Picker p(1000);
    p.open();
    const Node* preset = p.screen.text_node("Last 7 days");
    ASSERT_NE(preset, nullptr);
    p.screen.click(preset->x + 2, preset->y + preset->h / 2);
    expect_range(p.range, span(2026, 1, 9, 2026, 1, 15));
    EXPECT_EQ(p.changes, 1);
    EXPECT_TRUE(p.is_open());

    auto click_text = [&](std::string_view t) {
        const Node* n = p.screen.text_node(t);
        ASSERT_NE(n, nullptr) << t;
        p.screen.click(n->x + n->w / 2, n->y + n->h / 2);
    };
    click_text("21"); // the first of two months holds January only once
    expect_range(p.range, day(2026, 1, 21));
    EXPECT_TRUE(p.is_open());
    click_text("24");
    expect_range(p.range, span(2026, 1, 21, 2026, 1, 24));
    EXPECT_FALSE(p.is_open());
    EXPECT_EQ(p.changes, 3);
}

TEST(DateRangePicker, a_full_popup_table_keeps_it_closed) {
    DateRange range;
    std::int32_t trigger = -1;
    WidgetScreen s([&](Ctx& ctx) {
        date_range_picker(ctx, "Dates", range);
        trigger = ctx.last_node;
    });
    for (std::uint32_t k = 0; k < 32; ++k) {
        PopupRecord busy;
        busy.id = 0x5000 + k;
        busy.open = true;
        s.ctx.popups.push_back(busy);
    }
    s.frames(2);
    const Node& t = s.ctx.nodes[std::size_t(trigger)];
    s.click(t.x + t.w / 2, t.y + t.h / 2);
    s.frames(10);
    EXPECT_FALSE(popup_open(s.ctx, id_from_label(s.ctx, "Dates") ^ kRangePopupKey));
    EXPECT_EQ(s.text_node("Last 7 days"), nullptr);
    EXPECT_NE(s.text_node("Pick a date range"), nullptr);
}

TEST(MonthCalendar, two_months_of_five_and_six_weeks_start_at_the_same_top) {
    // August 2026 spans six weeks from Monday, September five.
    DateRange range{2026, 8, 10, 0, 1, 1};
    WidgetScreen screen([&](Ctx& ctx) { month_calendar(ctx, "pair", range, 2); });
    screen.ctx.window_width = 800;
    screen.ctx.window_height = 600;
    set_fixed_today(screen.ctx, Date{2026, 8, 1});
    screen.frames(2);
    std::vector<float> weekday_rows;
    for (const Node& n : screen.ctx.nodes) {
        if (!(n.flags & kTextNode)) continue;
        std::string_view t = std::string_view(screen.ctx.text_arena).substr(n.text_start, n.text_length);
        if (t == "Mo") weekday_rows.push_back(n.y);
    }
    ASSERT_EQ(weekday_rows.size(), 2u);
    EXPECT_FLOAT_EQ(weekday_rows[0], weekday_rows[1]) << "the shorter month is not centred beside the longer";
}

} // namespace
} // namespace quorl
