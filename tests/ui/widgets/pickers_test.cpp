// The date and colour pickers: calendar arithmetic, the month grid, picking
// with a minimum, navigation, the field texts, HSV conversions and the
// colour popup's drags and presets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/widgets/pickers.h"

namespace quorl {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(Calendar, weekdays_leap_years_and_month_lengths) {
    EXPECT_EQ(weekday(2025, 3, 1), 6);
    EXPECT_EQ(weekday(2025, 6, 1), 0);
    EXPECT_EQ(weekday(2024, 1, 1), 1);
    struct Case {
        std::int32_t year, month, days;
    };
    for (Case c : {Case{2024, 2, 29}, Case{2100, 2, 28}, Case{2000, 2, 29}, Case{2025, 4, 30}, Case{2025, 12, 31},
                   Case{2025, 13, 0}, Case{2025, 0, 0}})
        EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(date_text({2024, 12, 31}), "Dec 31, 2024");
    EXPECT_EQ(date_text({2025, 3, 5}), "Mar 5, 2025");
    EXPECT_EQ(date_text({2025, 13, 5}), "") << "a month from outside data beyond 12 is no date";
    EXPECT_EQ(date_text({0, 3, 5}), "");
}

struct Month {
    Ctx ctx;
    Date date;
    CalendarOptions options;
    bool picked = false;
    Month() {
        ctx.window_width = 400;
        ctx.window_height = 500;
        ctx.theme.motion_scale = 0;
        set_fixed_today(ctx, Date{2025, 3, 15});
    }
    void frame() {
        begin_frame(ctx, kDt);
        picked = calendar(ctx, "#cal", date, options);
        end_frame(ctx);
    }
    // Text nodes of the frame, in order, with their nodes.
    std::vector<std::pair<std::string, const Node*>> texts() const {
        std::vector<std::pair<std::string, const Node*>> out;
        for (const Node& n : ctx.nodes)
            if (n.flags & kTextNode) out.push_back({std::string(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length)), &n});
        return out;
    }
    std::string title() const { return texts()[0].first; }
    // Day numbers of the 42 cells.
    std::vector<std::string> cells() const {
        auto all = texts();
        std::vector<std::string> out;
        // title, two arrow glyphs, seven weekday headers, then the cells
        for (std::size_t i = 10; i < all.size(); ++i) out.push_back(all[i].first);
        return out;
    }
    void click_node(const Node* n) {
        auto x = std::int32_t(n->x + n->w / 2), y = std::int32_t(n->y + n->h / 2);
        mouse_move(ctx, x, y, 1);
        mouse_button(ctx, 0, true, x, y, 1);
        frame();
        mouse_button(ctx, 0, false, x, y, 1);
        frame();
        frame();
    }
    void click_cell(std::size_t i) {
        auto all = texts();
        click_node(&ctx.nodes[all[10 + i].second->parent]);
    }
    void click_arrow(std::size_t which) { // 0 previous, 1 next
        auto all = texts();
        click_node(&ctx.nodes[all[1 + which].second->parent]);
    }
};

TEST(Calendar, grids_start_on_the_monday_before_the_first) {
    Month march;
    march.frame();
    EXPECT_EQ(march.title(), "March 2025");
    auto cells = march.cells();
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells[0], "24");
    EXPECT_EQ(cells[5], "1");

    Month june;
    june.date = {2025, 6, 10};
    june.frame();
    cells = june.cells();
    EXPECT_EQ((std::vector<std::string>(cells.begin(), cells.begin() + 7)),
              (std::vector<std::string>{"26", "27", "28", "29", "30", "31", "1"}));
}

TEST(Calendar, arrows_wrap_years_and_trailing_days_move_the_view) {
    Month m;
    m.date = {2025, 1, 20};
    m.frame();
    m.frame();
    m.click_arrow(0);
    EXPECT_EQ(m.title(), "December 2024");
    m.click_arrow(1);
    m.click_arrow(1);
    EXPECT_EQ(m.title(), "February 2025");

    Month d;
    d.date = {2025, 12, 1};
    d.frame();
    d.frame();
    d.click_arrow(1);
    EXPECT_EQ(d.title(), "January 2026");

    // The last cell of March 2025's grid is 6 April.
    Month t;
    t.frame();
    t.frame();
    t.click_cell(41);
    EXPECT_EQ(t.date, (Date{2025, 4, 6}));
    EXPECT_EQ(t.title(), "April 2025");
}

TEST(Calendar, days_before_the_minimum_cannot_be_picked) {
    Month m;
    m.options.has_minimum = true;
    m.options.minimum = {2025, 3, 10};
    m.frame();
    m.frame();
    // 1 March is cell 5, so the 9th is cell 13 and the 10th cell 14.
    const Node* ninth = m.texts()[10 + 13].second;
    EXPECT_LT(alpha_of(ninth->text_colour), alpha_of(m.ctx.theme.palette[kTextMuted]));
    m.click_cell(13);
    EXPECT_EQ(m.date, Date{});
    m.click_cell(14);
    EXPECT_EQ(m.date, (Date{2025, 3, 10}));
}

TEST(DateField, shows_the_placeholder_or_the_date_and_picks_through_its_popup) {
    Month host;
    Date date{2025, 13, 40}; // damaged input
    auto frame = [&] {
        begin_frame(host.ctx, kDt);
        host.picked = date_field(host.ctx, "Due", date, {});
        end_frame(host.ctx);
    };
    frame();
    frame();
    bool placeholder = false;
    for (auto& [t, n] : host.texts()) placeholder |= t == "Pick a date" && n->text_colour == host.ctx.theme.palette[kTextMuted];
    EXPECT_TRUE(placeholder);

    Rect field = rect_of(host.ctx, id_from_label(host.ctx, "Due"));
    auto x = std::int32_t(field.x + 20), y = std::int32_t(field.y + 10);
    mouse_move(host.ctx, x, y, 1);
    mouse_button(host.ctx, 0, true, x, y, 1);
    frame();
    mouse_button(host.ctx, 0, false, x, y, 1);
    frame();
    frame();
    ASSERT_TRUE(popup_open(host.ctx, id_from_label(host.ctx, "Due") ^ kDatePopupKey));
    // The calendar shows today's month (March 2025); pick the 31st (cell 35).
    const Node* cell = nullptr;
    auto all = host.texts();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].first == "31" && !cell && i > 20) cell = &host.ctx.nodes[all[i].second->parent];
    ASSERT_NE(cell, nullptr);
    x = std::int32_t(cell->x + cell->w / 2), y = std::int32_t(cell->y + cell->h / 2);
    mouse_move(host.ctx, x, y, 1);
    mouse_button(host.ctx, 0, true, x, y, 1);
    frame();
    mouse_button(host.ctx, 0, false, x, y, 1);
    frame();
    EXPECT_TRUE(host.picked);
    EXPECT_EQ(date, (Date{2025, 3, 31}));
    frame();
    frame();
    EXPECT_FALSE(popup_open(host.ctx, id_from_label(host.ctx, "Due") ^ kDatePopupKey));
    bool shown = false;
    for (auto& [t, n] : host.texts()) shown |= t == "Mar 31, 2025";
    EXPECT_TRUE(shown);
}

TEST(ColourPicker, hsv_conversions) {
    struct Case {
        Colour colour;
        float hue, saturation, value;
    };
    for (Case c : {Case{hex(0xff0000), 0, 1, 1}, Case{hex(0x00ff00), 120, 1, 1}, Case{hex(0x0000ff), 240, 1, 1},
                   Case{hex(0x808080), 0, 0, 128.0f / 255}}) {
        Hsv h = rgb_to_hsv(c.colour);
        EXPECT_NEAR(h.hue, c.hue, 1e-3);
        EXPECT_NEAR(h.saturation, c.saturation, 1e-4);
        EXPECT_NEAR(h.value, c.value, 1e-4);
        EXPECT_EQ(hsv_to_rgb(h), c.colour);
    }
    EXPECT_EQ(hsv_to_rgb({359.964f, 1, 1}), hex(0xff0000));
}

struct Paint {
    Ctx ctx;
    Colour colour = hex(0x808080);
    bool changed = false;
    Paint() {
        ctx.window_width = 500;
        ctx.window_height = 500;
        ctx.theme.motion_scale = 0;
    }
    std::uint32_t id() const { return id_from_label(ctx, "Tint"); }
    void frame() {
        begin_frame(ctx, kDt);
        changed = colour_field(ctx, "Tint", colour);
        end_frame(ctx);
    }
    void press_move_release(float x0, float y0, float x1, float y1) {
        mouse_move(ctx, std::int32_t(x0), std::int32_t(y0), 1);
        mouse_button(ctx, 0, true, std::int32_t(x0), std::int32_t(y0), 1);
        frame();
        mouse_move(ctx, std::int32_t(x1), std::int32_t(y1), 1);
        frame();
        mouse_button(ctx, 0, false, std::int32_t(x1), std::int32_t(y1), 1);
        frame();
        frame();
    }
    const Node* node(std::uint32_t id) const {
        for (const Node& n : ctx.nodes)
            if (n.id == id) return &n;
        return nullptr;
    }
    void open() {
        frame();
        frame();
        Rect f = rect_of(ctx, id());
        press_move_release(f.x + 10, f.y + 10, f.x + 10, f.y + 10);
    }
};

TEST(ColourPicker, hue_bar_end_square_bottom_and_presets) {
    Paint p;
    p.colour = hex(0x00ff00);
    p.open();
    ASSERT_TRUE(popup_open(p.ctx, p.id() ^ kColourPopupKey));
    push_id(p.ctx, p.id() ^ kColourPopupKey);
    std::uint32_t hue = id_from_label(p.ctx, "#hue"), sv = id_from_label(p.ctx, "#sv");
    pop_id(p.ctx);
    const Node* bar = p.node(hue);
    ASSERT_NE(bar, nullptr);
    p.press_move_release(bar->x + 5, bar->y + 5, bar->x + bar->w + 50, bar->y + 5);
    EXPECT_NEAR(state<PickerHsv>(p.ctx, p.id()).hsv.hue, 359.964f, 1e-3);
    EXPECT_EQ(p.colour, hex(0xff0000));

    const Node* square = p.node(sv);
    ASSERT_NE(square, nullptr);
    p.press_move_release(square->x + 5, square->y + 5, square->x + 5, square->y + square->h + 40);
    EXPECT_EQ(p.colour & 0x00FFFFFFu, 0u) << "black";
    EXPECT_NEAR(state<PickerHsv>(p.ctx, p.id()).hsv.hue, 359.964f, 1e-3) << "the hue stays";

    // The third preset, #0562ef.
    std::vector<const Node*> swatches;
    for (const Node& n : p.ctx.nodes)
        if (n.width.kind == SizeKind::Fixed && n.width.value == 22 && (n.flags & kClick)) swatches.push_back(&n);
    ASSERT_EQ(swatches.size(), 8u);
    const Node* s = swatches[2];
    p.press_move_release(s->x + 11, s->y + 11, s->x + 11, s->y + 11);
    EXPECT_EQ(p.colour, hex(0x0562ef));
    bool code = false;
    for (const Node& n : p.ctx.nodes)
        code |= (n.flags & kTextNode) && std::string_view(p.ctx.text_arena).substr(n.text_start, n.text_length) == "#0562EF";
    EXPECT_TRUE(code);
    swatches.clear();
    for (const Node& n : p.ctx.nodes)
        if (n.width.kind == SizeKind::Fixed && n.width.value == 22 && (n.flags & kClick)) swatches.push_back(&n);
    EXPECT_FLOAT_EQ(swatches[2]->border_width, 2);
    EXPECT_FLOAT_EQ(swatches[3]->border_width, 0);
}

TEST(ColourPicker, reports_a_change_only_when_a_byte_changes) {
    Paint p;
    p.colour = with_alpha(hex(0x0562ef), 128);
    p.frame();
    EXPECT_FALSE(p.changed);
    p.open();
    std::vector<const Node*> swatches;
    for (const Node& n : p.ctx.nodes)
        if (n.width.kind == SizeKind::Fixed && n.width.value == 22 && (n.flags & kClick)) swatches.push_back(&n);
    ASSERT_EQ(swatches.size(), 8u);
    const Node* s = swatches[2];
    auto x = std::int32_t(s->x + 11), y = std::int32_t(s->y + 11);
    mouse_move(p.ctx, x, y, 1);
    mouse_button(p.ctx, 0, true, x, y, 1);
    p.frame();
    mouse_button(p.ctx, 0, false, x, y, 1);
    p.frame();
    EXPECT_TRUE(p.changed) << "only the alpha differed";
    EXPECT_EQ(p.colour, hex(0x0562ef));
    p.frame();
    EXPECT_FALSE(p.changed);
}

} // namespace
} // namespace quorl
