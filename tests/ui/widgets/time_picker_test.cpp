// The time picker: its text in both modes, clamping, the minute step, the
// AM/PM pair and picking on the hours wheel.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/time_picker.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

TEST(TimeText, both_modes) {
    struct Case {
        std::int32_t hour, minute;
        bool twelve;
        const char* text;
    } cases[] = {
        {0, 5, true, "12:05 AM"},  {12, 30, true, "12:30 PM"}, {23, 59, true, "11:59 PM"},
        {9, 5, true, "9:05 AM"},   {9, 5, false, "09:05"},      {23, 59, false, "23:59"},
        {0, 0, false, "00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(time_text(c.hour, c.minute, c.twelve), c.text);
}

struct Picker {
    std::int32_t hour, minute;
    TimePickerOptions options;
    int changes = 0;
    std::int32_t trigger = -1;
    WidgetScreen screen;
    Picker(std::int32_t h, std::int32_t m, bool twelve, std::int32_t step = 0)
        : hour(h), minute(m), screen([this](Ctx& ctx) {
              changes += time_picker(ctx, "When", hour, minute, options);
              trigger = ctx.last_node;
          }) {
        options.twelve_hour = twelve;
        options.minute_step = step;
        screen.ctx.window_height = 500;
        screen.frames(2);
    }
    void open() {
        const Node& t = screen.ctx.nodes[std::size_t(trigger)];
        screen.click(t.x + t.w / 2, t.y + t.h / 2);
        screen.frames(20);
    }
    // The last text node of that text: the wheels and the AM/PM pair come
    // after the trigger.
    const Node* last_text(std::string_view t) const {
        const Node* found = nullptr;
        for (const Node& n : screen.ctx.nodes)
            if ((n.flags & kTextNode) && std::string_view(screen.ctx.text_arena).substr(n.text_start, n.text_length) == t)
                found = &n;
        return found;
    }
    void click_text(std::string_view t) {
        const Node* n = last_text(t);
        ASSERT_NE(n, nullptr) << t;
        screen.click(n->x + n->w / 2, n->y + n->h / 2);
    }
};

TEST(TimePicker, out_of_range_values_are_clamped_and_written_back_only_while_open) {
    Picker p(30, -4, false);
    EXPECT_NE(p.screen.text_node("23:00"), nullptr);
    EXPECT_EQ(p.hour, 30);
    EXPECT_EQ(p.minute, -4);
    p.open();
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 0);
    EXPECT_EQ(p.changes, 0);
}

TEST(TimePicker, minute_step_sets_the_wheel_rows) {
    Picker fives(9, 20, true, 0);
    fives.open();
    EXPECT_NE(fives.last_text("05"), nullptr);
    EXPECT_NE(fives.last_text("55"), nullptr);

    Picker quarters(9, 20, true, 15);
    quarters.open();
    for (const char* row : {"00", "15", "30", "45"}) {
        ASSERT_NE(quarters.last_text(row), nullptr) << row;
        EXPECT_NE(quarters.last_text(row)->text_colour, quarters.screen.ctx.theme.palette[kOnSolid]) << row;
    }
    EXPECT_EQ(quarters.last_text("05"), nullptr);
    EXPECT_EQ(quarters.last_text("20"), nullptr);
    quarters.click_text("45");
    EXPECT_EQ(quarters.minute, 45);
    EXPECT_EQ(quarters.changes, 1);
}

TEST(TimePicker, am_pm_pair_moves_the_hour_by_twelve) {
    Picker p(9, 30, true);
    p.open();
    p.click_text("PM");
    EXPECT_EQ(p.hour, 21);
    EXPECT_EQ(p.minute, 30);
    p.screen.frames(5);
    p.click_text("PM"); // already chosen
    EXPECT_EQ(p.hour, 21);
    p.click_text("AM");
    EXPECT_EQ(p.hour, 9);
    EXPECT_EQ(p.changes, 2);
    EXPECT_TRUE(popup_open(p.screen.ctx, id_from_label(p.screen.ctx, "When") ^ kTimePopupKey));
}

TEST(TimePicker, twelve_on_the_hours_wheel_keeps_the_afternoon) {
    Picker p(15, 0, true);
    p.open();
    p.click_text("12");
    EXPECT_EQ(p.hour, 12);
    p.screen.frame();
    EXPECT_NE(p.screen.text_node("12:00 PM"), nullptr);
}

TEST(TimePicker, wheels_open_scrolled_to_the_chosen_row) {
    Picker p(20, 40, false);
    p.open();
    const Node* twenty = p.screen.text_node("20"); // the hours wheel comes first
    const Node* forty = p.last_text("40");
    ASSERT_TRUE(twenty && forty);
    const Node& hour_row = p.screen.ctx.nodes[std::size_t(twenty->parent)];
    const Node& hours = p.screen.ctx.nodes[std::size_t(hour_row.parent)];
    // The chosen row lies in the centre band, 92 units below the wheel's top.
    EXPECT_NEAR(hour_row.y - hours.y, 92, 1.0f);
    EXPECT_EQ(twenty->text_colour, p.screen.ctx.theme.palette[kOnSolid]);
    EXPECT_EQ(forty->text_colour, p.screen.ctx.theme.palette[kOnSolid]);
}

} // namespace
} // namespace quorl
