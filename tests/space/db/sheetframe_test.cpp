// The sheet frame: the panel's width in narrow windows, which sheet Esc
// closes, and which presses close a sheet.
#include "space/db/sheetframe.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "tests/space/views/frames.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/select.h"

namespace {

// The expected width is the smaller of the requested one and the window less 32, and never
// negative. 600 in a window of 632 just fits, 600 in 500 gives 468, and 620 in a window of 20
// gives 0 rather than -12.
TEST(SheetFrame, the_panel_keeps_32_pixels_of_the_window) {
    struct Case {
        float requested, window, width;
    };
    for (const Case c : {Case{600, 1000, 600}, Case{600, 632, 600}, Case{600, 500, 468}, Case{620, 20, 0}})
        EXPECT_EQ(db::sheet_panel_width(c.requested, c.window), c.width) << c.requested << " in " << c.window;
}

// Two sheets over nothing: a level-1 panel and, while `confirm` is set, a
// level-0 one drawn above it.
struct TwoSheets {
    views::test::Frames frames;
    db::SheetCounts counts;
    // The sheets take these two flags as their open state and clear them on closing, so the tests
    // read a flag to learn whether a sheet is still open.
    bool side = true;
    bool confirm = false;
    std::int32_t picked = -1;
    // The view and both sheet bodies capture this, so the object has to stay where it was built
    // for as long as frames are drawn.
    TwoSheets() {
        frames.view = [this] {
            // This comes before both sheets in every frame and takes the same counts they do.
            db::begin_sheets(counts, frames.ctx);
            db::sheet(frames.ctx, counts, 1, "Designer", std::string_view("public.items"), side, 800,
                      [this](const db::SheetBody&) {
                          quorl::text(frames.ctx, "side body", 0, 13, quorl::theme_marker(5), false);
                          static constexpr std::array<std::string_view, 2> items{"alpha", "beta"};
                          quorl::SelectOptions list;
                          list.placeholder = "Pick one";
                          quorl::select(frames.ctx, "pick", items, picked, list);
                      });
            db::sheet(frames.ctx, counts, 0, "Sure?", std::nullopt, confirm, 620, [this](const db::SheetBody&) {
                quorl::text(frames.ctx, "confirm body", 0, 13, quorl::theme_marker(5), false);
            });
        };
        frames.frames(2);
    }
    // Press and release get a frame each, so a second call counts as a new press and not as a key
    // still held down.
    void esc() {
        quorl::key_press(frames.ctx, quorl::kKeyEscape, 0);
        frames.frame();
        quorl::key_release(frames.ctx, quorl::kKeyEscape, 0);
        frames.frame();
    }
};

TEST(SheetFrame, a_narrow_window_gives_a_panel_of_its_width_less_32) {
    TwoSheets s;
    s.frames.ctx.window_width = 500;
    s.frames.frames(2);
    const quorl::Rect panel = [&] {
        // The panel's id is made inside the scope of the sheet's title, so the title is pushed
        // before the lookup and popped after it to leave the id stack as it was.
        quorl::push_label_id(s.frames.ctx, "Designer");
        const std::uint32_t id = quorl::id_from_label(s.frames.ctx, "panel");
        quorl::pop_id(s.frames.ctx);
        return quorl::rect_of(s.frames.ctx, id);
    }();
    EXPECT_EQ(panel.width, 468);
    // With a panel of 468 and a gap of 8 at the right, the panel starts at 24 in this window of
    // 500.
    EXPECT_EQ(panel.x + panel.width, 500 - 8) << "a level-1 panel stands at the right edge";
}

TEST(SheetFrame, esc_closes_the_confirmation_over_the_designer_first) {
    TwoSheets s;
    s.confirm = true;
    // The constructor drew its frames while confirm was still false, so the second sheet needs
    // frames of its own before it can be looked for.
    s.frames.frames(2);
    ASSERT_TRUE(s.frames.shows("confirm body"));
    s.esc();
    EXPECT_FALSE(s.confirm);
    EXPECT_TRUE(s.side);
    EXPECT_TRUE(s.frames.shows("side body"));
    s.esc();
    EXPECT_FALSE(s.side);
    EXPECT_FALSE(s.frames.shows("side body"));
}

TEST(SheetFrame, esc_with_a_list_open_closes_only_the_list) {
    TwoSheets s;
    // Nothing is picked yet, as picked is -1, so the closed select shows its placeholder and can
    // be clicked by that text.
    ASSERT_TRUE(s.frames.click("Pick one"));
    ASSERT_TRUE(quorl::any_popup_open(s.frames.ctx));
    ASSERT_TRUE(s.frames.shows("alpha"));
    s.esc();
    EXPECT_TRUE(s.side);
    EXPECT_FALSE(quorl::any_popup_open(s.frames.ctx));
    s.esc();
    EXPECT_FALSE(s.side) << "the next Esc closes the sheet";
}

TEST(SheetFrame, a_press_inside_the_panel_keeps_it_and_one_outside_closes_it) {
    TwoSheets s;
    ASSERT_TRUE(s.frames.click("side body"));
    EXPECT_TRUE(s.side);
    s.frames.click_at(40, 400);  // the backdrop left of the right-hand panel
    EXPECT_FALSE(s.side);
}

}  // namespace
