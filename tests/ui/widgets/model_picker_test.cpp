// The model picker: the trigger's text, opening and picking by pointer and
// by Enter, out-of-range selections, and closing every popup on a pick.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/model_picker.h"
#include "ui/widgets/overlay.h"

namespace quorl {
namespace {

using testing::WidgetScreen;

const std::vector<ModelChoice> kModels = {{"Fast", "Quick answers", "", ""}, {"Deep", "", "New", ""}, {"Tiny", "", "", ""}};

struct Picker {
    std::vector<ModelChoice> models = kModels;
    std::int32_t selected = 0;
    int changes = 0;
    void operator()(Ctx& ctx) {
        Style spacer;
        spacer.height = fixed(200);
        column(ctx, spacer);
        end_container(ctx);
        if (model_picker(ctx, "model", models, &selected)) ++changes;
    }
};

std::uint32_t menu(const Ctx& ctx) { return id_from_label(ctx, "model") ^ kModelMenuKey; }

TEST(ModelPicker, trigger_text_and_out_of_range_selection) {
    for (std::int32_t given : {-1, 7}) {
        Picker p;
        p.selected = given;
        WidgetScreen s(std::ref(p));
        s.frame();
        EXPECT_EQ(p.selected, 0);
        EXPECT_EQ(p.changes, 0);
        EXPECT_NE(s.text_node("Fast"), nullptr);
    }
    Picker empty;
    empty.models.clear();
    WidgetScreen s(std::ref(empty));
    s.frame();
    EXPECT_NE(s.text_node("Model"), nullptr);
    s.click_centre(rect_of(s.ctx, id_from_label(s.ctx, "model")));
    EXPECT_TRUE(popup_open(s.ctx, menu(s.ctx)));
}

TEST(ModelPicker, picking_another_model_changes_and_closes_all_popups) {
    Picker p;
    WidgetScreen s(std::ref(p));
    s.ctx.theme.motion_scale = 0;
    s.frame();
    open_popup(s.ctx, "some other popup");
    s.click_centre(rect_of(s.ctx, id_from_label(s.ctx, "model")));
    ASSERT_TRUE(popup_open(s.ctx, menu(s.ctx)));
    s.frame();
    const Node* deep = s.text_node("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_NE(s.text_node("New"), nullptr); // its badge
    Rect row = testing::rect(s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[deep->parent].parent].parent]);
    s.click_centre(row);
    EXPECT_EQ(p.selected, 1);
    EXPECT_EQ(p.changes, 1);
    EXPECT_FALSE(popup_open(s.ctx, menu(s.ctx)));
    EXPECT_FALSE(is_popup_open(s.ctx, "some other popup"));

    // The chosen one again: closes, reports nothing.
    s.click_centre(rect_of(s.ctx, id_from_label(s.ctx, "model")));
    s.frame();
    const Node* again = s.text_node("\xEE\x81\xAC"); // the check of the chosen row
    ASSERT_NE(again, nullptr);
    s.click_centre(testing::rect(s.ctx.nodes[again->parent]));
    EXPECT_EQ(p.changes, 1);
    EXPECT_FALSE(popup_open(s.ctx, menu(s.ctx)));
}

TEST(ModelPicker, enter_on_the_open_trigger_picks_the_highlighted_row) {
    Picker p;
    WidgetScreen s(std::ref(p));
    s.ctx.theme.motion_scale = 0;
    s.frame();
    Rect trigger = rect_of(s.ctx, id_from_label(s.ctx, "model"));
    s.click_centre(trigger); // opens and focuses the trigger
    s.frame();
    const Node* tiny = s.text_node("Tiny");
    Rect row = testing::rect(s.ctx.nodes[s.ctx.nodes[s.ctx.nodes[tiny->parent].parent].parent]);
    s.move(row.x + 5, row.y + row.height / 2); // highlights Tiny
    s.frame();
    key_press(s.ctx, kKeyEnter, 0);
    s.frame();
    EXPECT_EQ(p.selected, 2);
    EXPECT_EQ(p.changes, 1);
    EXPECT_FALSE(popup_open(s.ctx, menu(s.ctx)));
}

} // namespace
} // namespace quorl
