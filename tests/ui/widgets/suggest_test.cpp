// Suggestion cards: columns, clicks, the sliding arrow, and a press that
// ends outside the card.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/suggest.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

const std::vector<Suggestion> kIdeas = {{"Explain this file", "", "What it does"}, {"Write tests", "t", ""},
                                        {"Find bugs", "", ""}};

const Node& card_of(const WidgetScreen& s, std::string_view title) {
    const Node* t = s.text_node(title);
    return s.ctx.nodes[s.ctx.nodes[t->parent].parent];
}

TEST(SuggestionCards, columns_default_to_two_and_empty_gives_minus_one) {
    for (int columns : {0, -3, 3}) {
        int result = 5;
        WidgetScreen s([&](Ctx& ctx) { result = suggestion_cards(ctx, "ideas", kIdeas, columns); });
        s.frame();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(s.ctx.nodes[s.ctx.last_node].grid_columns, columns == 3 ? 3u : 2u);
        bool same_row = card_of(s, "Explain this file").y == card_of(s, "Find bugs").y;
        EXPECT_EQ(same_row, columns == 3);
    }
    int result = 5;
    WidgetScreen empty([&](Ctx& ctx) { result = suggestion_cards(ctx, "ideas", {}); });
    empty.frame();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(empty.ctx.nodes[empty.ctx.last_node].child_count, 0u);
}

TEST(SuggestionCards, click_returns_the_index_and_the_arrow_slides_in) {
    std::vector<int> results;
    WidgetScreen s([&](Ctx& ctx) {
        int r = suggestion_cards(ctx, "ideas", kIdeas);
        if (r >= 0) results.push_back(r);
    });
    s.frame();
    const Node& first = card_of(s, "Write tests");
    const Node& arrow = s.ctx.nodes[first.first_absolute];
    EXPECT_LT(arrow.x, first.x); // width unknown in the first frame: left outside
    EXPECT_FLOAT_EQ(arrow.opacity, 0.001f);
    s.frame();
    const Node& card = card_of(s, "Write tests");
    EXPECT_FLOAT_EQ(s.ctx.nodes[card.first_absolute].x, card.x + card.w - 26);
    s.click_centre(testing::rect(card));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 1);
}

TEST(SuggestionCards, press_released_outside_springs_back_without_a_click) {
    int clicks = 0;
    std::uint32_t id = 0;
    WidgetScreen s([&](Ctx& ctx) {
        if (suggestion_cards(ctx, "ideas", kIdeas) >= 0) ++clicks;
        id = ctx.nodes[ctx.nodes[ctx.last_node].first_child].id;
    });
    s.frames(2);
    Rect r = rect_of(s.ctx, id);
    s.move(r.x + 10, r.y + 10);
    mouse_button(s.ctx, 0, true, std::int32_t(r.x + 10), std::int32_t(r.y + 10), 1);
    for (int i = 0; i < 30; ++i) s.frame();
    EXPECT_NEAR(state<SuggestionState>(s.ctx, id).scale, 0.98f, 0.001f);
    mouse_move(s.ctx, 395, 295, 1);
    mouse_button(s.ctx, 0, false, 395, 295, 1);
    for (int i = 0; i < 60; ++i) s.frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(state<SuggestionState>(s.ctx, id).scale, 1.0f);
}

} // namespace
} // namespace quorl
