/*
 * Tests the tray menu without a window: first the arithmetic that places it on the screen, then
 * its frames, fed with keys and mouse events. Placement takes the popup's rectangle on the canvas
 * and yields a window position and the crop of the canvas to show. The frame tests open the menu
 * with one frame, let the next lay it out, and then send input, with a frame after each event that
 * has to be noticed.
 */
#include "space/zen/traymenu.h"

#include <gtest/gtest.h>

#include "ui/ctx.h"

namespace {

using zen::TrayChoice;

// The popup of a 200 x 90 menu at (10, 10) on the canvas.
constexpr quorl::Rect kPopup{10, 10, 200, 90};
// The work area; its right edge at 1280 and its top at 0 decide the cases below.
constexpr core::Rect kWork{0, 0, 1280, 760};

// Above means the popup's bottom meets the point: 750 - 90 = 660, and at 2x 700 - 180 = 520. At y
// = 20 there is no room for 90 above, so it opens downwards. Near the right edge it moves left to
// 1280 - 200 = 1080. At 9x it measures 1800 x 810, more than the work area, and goes to the top
// left corner.
TEST(TrayMenuPlace, above_the_point_below_it_near_the_top_and_inside_on_the_right) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        float scale;
        std::int32_t left, top;  // where the popup's own corner lands
    } cases[] = {
        {"near the bottom: above", 600, 750, 1.0f, 600, 660},
        {"near the top: below", 600, 20, 1.0f, 600, 20},
        {"right edge: kept inside", 1250, 400, 1.0f, 1080, 310},
        {"top and no room below either: at the top", 600, 5, 9.0f, 0, 0},
        {"at 2x", 600, 700, 2.0f, 600, 520},
    };
    for (const Case& c : cases) {
        auto placed = zen::place_tray_menu(c.x, c.y, kPopup, kWork, c.scale);
        ASSERT_TRUE(placed) << c.name;
        // The popup's corner within the canvas, in screen pixels. In the first case the crop
        // starts at 0, so a window at 590 puts the popup at 590 - 0 + 10 = 600.
        const std::int32_t popup_x = static_cast<std::int32_t>(kPopup.x * c.scale);
        const std::int32_t popup_y = static_cast<std::int32_t>(kPopup.y * c.scale);
        // The window's corner shows the crop; the popup sits inside it.
        EXPECT_EQ(placed->window_x - placed->crop_x + popup_x, c.left) << c.name;
        EXPECT_EQ(placed->window_y - placed->crop_y + popup_y, c.top) << c.name;
    }
}

TEST(TrayMenuPlace, the_crop_leaves_room_for_the_shadow_within_the_canvas) {
    auto placed = zen::place_tray_menu(600, 700, kPopup, kWork, 1.0f);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->crop_x, 0);   // max(0, 10 - 18)
    EXPECT_EQ(placed->crop_y, 0);   // max(0, 10 - 12)
    EXPECT_EQ(placed->crop_width, 228);  // 10 + 200 + 18
    EXPECT_EQ(placed->crop_height, 124);  // 10 + 90 + 24
    // Here the shadow's room would reach 40 + 260 + 18 = 318 and 40 + 190 + 24 = 254, beyond the
    // canvas, so the crop stops at 280 and 220.
    auto wide = zen::place_tray_menu(600, 700, quorl::Rect{40, 40, 260, 190}, kWork, 1.0f);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->crop_x, 22);
    EXPECT_EQ(wide->crop_y, 28);
    EXPECT_EQ(wide->crop_x + wide->crop_width, 280);  // capped at the canvas
    EXPECT_EQ(wide->crop_y + wide->crop_height, 220);
    // A popup without width, such as one not laid out yet, gets no placement.
    EXPECT_FALSE(zen::place_tray_menu(600, 700, quorl::Rect{10, 10, 0, 90}, kWork, 1.0f));
}

// A menu context at scale 1 on the menu's canvas; motion off so that an
// opening or closing is whole in one frame.
struct Menu {
    quorl::Ctx ctx;
    Menu() {
        ctx.window_width = zen::kTrayCanvasWidth;
        ctx.window_height = zen::kTrayCanvasHeight;
        ctx.ui_scale = 1;
        ctx.theme.motion_scale = 0;
    }
    // The open flag is a request for this one frame; later frames pass false and the menu stays
    // open by itself.
    zen::TrayMenuFrame frame(bool open = false) { return zen::tray_menu_frame(ctx, 0.016f, open); }
    // The frame runs between press and release, so it sees the key go down. Its result is the one
    // returned, as it carries the choice.
    zen::TrayMenuFrame key(quorl::Key key) {
        quorl::key_press(ctx, key, 0);
        zen::TrayMenuFrame f = frame();
        quorl::key_release(ctx, key, 0);
        return f;
    }
};

TEST(TrayMenuFrame, opens_on_request_and_the_keys_choose_or_close) {
    struct Case {
        const char* name;
        std::vector<quorl::Key> keys;
        TrayChoice chosen;
    } cases[] = {
        {"Down, Enter: the first item", {quorl::kKeyDown, quorl::kKeyEnter}, TrayChoice::Show},
        {"Down twice, Enter: Quit", {quorl::kKeyDown, quorl::kKeyDown, quorl::kKeyEnter}, TrayChoice::Quit},
        {"Up from none wraps to Quit", {quorl::kKeyUp, quorl::kKeyEnter}, TrayChoice::Quit},
        {"Escape: nothing", {quorl::kKeyEscape}, TrayChoice::None},
    };
    for (const Case& c : cases) {
        Menu menu;
        EXPECT_FALSE(menu.frame().open) << c.name;
        zen::TrayMenuFrame opened = menu.frame(true);
        ASSERT_TRUE(opened.open) << c.name;
        // The popup's size is read from the frame after the opening one.
        opened = menu.frame();  // laid out
        EXPECT_GT(opened.popup.width, 0) << c.name;
        EXPECT_GT(opened.popup.height, 0) << c.name;
        TrayChoice chosen = TrayChoice::None;
        zen::TrayMenuFrame last;
        for (quorl::Key key : c.keys) {
            last = menu.key(key);
            // Keeps a choice from whichever key made it, so a later frame that reports None cannot
            // wipe it out.
            if (last.chosen != TrayChoice::None) chosen = last.chosen;
        }
        last = menu.frame();
        EXPECT_EQ(chosen, c.chosen) << c.name;
        EXPECT_FALSE(last.open) << c.name;  // a choice or Escape closes the menu
    }
}

TEST(TrayMenuFrame, a_click_on_an_item_chooses_it) {
    Menu menu;
    menu.frame(true);
    const zen::TrayMenuFrame laid = menu.frame();
    // The first item's row: just inside the popup's top padding.
    const auto x = static_cast<std::int32_t>(laid.popup.x + laid.popup.width / 2);
    // 18 pixels below the popup's top falls in the first row, whose choice is Show.
    const auto y = static_cast<std::int32_t>(laid.popup.y + 18);
    // Move, press and release are separate steps with a frame after each, so the menu sees the
    // pointer arrive before the button goes down. The choice is read from the frame after the
    // release.
    quorl::mouse_move(menu.ctx, x, y, 1);
    menu.frame();
    quorl::mouse_button(menu.ctx, 0, true, x, y, 1);
    menu.frame();
    quorl::mouse_button(menu.ctx, 0, false, x, y, 1);
    EXPECT_EQ(menu.frame().chosen, TrayChoice::Show);
}

}  // namespace
