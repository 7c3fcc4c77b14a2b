// Choice cards: columns by count and width, selecting by click and by arrow
// keys (stopping at the ends), and the parts a card shows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/choice.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

const std::vector<ChoiceCard> kFive = {{"One", "", "", ""}, {"Two", "", "", ""}, {"Three", "", "", ""},
                                       {"Four", "", "", ""}, {"Five", "", "", ""}};

TEST(ChoiceCards, columns_follow_the_card_count_and_width) {
    struct Case {
        std::size_t cards;
        float window;
        std::uint32_t columns;
    } cases[] = {{3, 700, 3}, {5, 700, 2}, {3, 300, 1}, {1, 700, 1}, {0, 700, 1}};
    for (const Case& c : cases) {
        std::uint32_t selected = 0;
        std::vector<ChoiceCard> cards(kFive.begin(), kFive.begin() + std::ptrdiff_t(c.cards));
        bool changed = true;
        WidgetScreen s([&](Ctx& ctx) { changed = choice_cards(ctx, "pick", cards, selected); });
        s.ctx.window_width = c.window;
        s.frame();
        EXPECT_FALSE(changed);
        const Node& grid = s.ctx.nodes[s.ctx.last_node];
        EXPECT_EQ(grid.computed_columns, c.columns) << c.cards << " at " << c.window;
        if (c.cards >= 2) {
            const Node* one = s.text_node("One");
            const Node* two = s.text_node("Two");
            bool same_row = std::fabs(s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[one->parent].parent].parent].y -
                                      s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[two->parent].parent].parent].y) < 0.5f;
            EXPECT_EQ(same_row, c.columns > 1);
        }
    }
}

TEST(ChoiceCards, click_selects_and_reselecting_reports_nothing) {
    std::uint32_t selected = 0;
    int changes = 0;
    WidgetScreen s([&](Ctx& ctx) { changes += choice_cards(ctx, "pick", std::span(kFive).first(3), selected); });
    s.ctx.window_width = 700;
    s.frame();
    const Node* two = s.text_node("Two");
    Rect card = testing::rect(s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[two->parent].parent].parent]);
    s.click_centre(card);
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(changes, 1);
    s.click_centre(card);
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(changes, 1);
}

TEST(ChoiceCards, arrow_keys_move_one_card_and_stop_at_the_ends) {
    std::uint32_t selected = 0;
    WidgetScreen s([&](Ctx& ctx) { choice_cards(ctx, "pick", std::span(kFive).first(3), selected); });
    s.ctx.window_width = 700;
    s.frame();
    const Node* one = s.text_node("One");
    s.click_centre(testing::rect(s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[one->parent].parent].parent]));
    struct Step {
        Key key;
        std::uint32_t expected;
    } steps[] = {{kKeyLeft, 0}, {kKeyRight, 1}, {kKeyDown, 2}, {kKeyRight, 2}, {kKeyUp, 1}, {kKeyLeft, 0}};
    for (const Step& step : steps) {
        key_press(s.ctx, step.key, 0);
        s.frame();
        s.frame();
        EXPECT_EQ(selected, step.expected) << int(step.key);
    }
}

TEST(ChoiceCards, a_plain_card_has_title_and_dot_only) {
    std::uint32_t selected = 0;
    std::vector<ChoiceCard> cards = {{"Plain", "", "", ""}, {"Full", "About it", "i", "New"}};
    WidgetScreen s([&](Ctx& ctx) { choice_cards(ctx, "pick", cards, selected); });
    s.ctx.window_width = 700;
    s.frame();
    const Node& plain = s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[s.text_node("Plain")->parent].parent].parent];
    EXPECT_EQ(plain.child_count, 2u); // text column and radio dot
    EXPECT_FLOAT_EQ(plain.padding[kLeft], 16);
    const Node& full = s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[s.text_node("Full")->parent].parent].parent];
    EXPECT_EQ(full.child_count, 3u); // icon box too
    EXPECT_NE(s.text_node("About it"), nullptr);
    EXPECT_NE(s.text_node("New"), nullptr);
    EXPECT_FLOAT_EQ(plain.border_width, 1.5f); // the selected card
    EXPECT_FLOAT_EQ(full.border_width, 1);
}

} // namespace
} // namespace quorl
