#include "space/views/input.h"

#include <gtest/gtest.h>

#include "screen.h"

namespace views {
namespace {

using test::Screen;

FolderSearchState list_of(std::size_t n) {
    FolderSearchState s;
    for (std::size_t i = 0; i < n; ++i) s.picker.entries.push_back({"f" + std::to_string(i), "f" + std::to_string(i)});
    return s;
}

TEST(OverlayInput, the_wheel_over_the_folder_search_moves_a_row_per_three_units) {
    struct Case {
        std::vector<float> wheel;
        std::uint64_t start, scroll;
        float rest;
    };
    const Case cases[] = {
        {{-3}, 0, 1, 0},         // three units down: one row
        {{-1, -1, -1}, 0, 1, 0}, // in pieces
        {{2, -2}, 5, 5, -2},     // a turn of direction starts again
        {{9}, 1, 0, 0},          // up at the top stays at the top
        {{-30}, 20, 27, 0},      // down at the end stays at the last page
        {{-2}, 0, 0, -2},        // not yet a row
    };
    for (const Case& c : cases) {
        Screen s;
        s.frame();
        s.overlay.folder_search = list_of(37);
        s.overlay.folder_search->picker.scroll = c.start;
        for (float dy : c.wheel) EXPECT_TRUE(overlay_wheel(s.overlay, s.ctx, 0, dy, 500, 500));
        EXPECT_EQ(s.overlay.folder_search->picker.scroll, c.scroll) << c.wheel.front();
        EXPECT_FLOAT_EQ(s.overlay.folder_search->wheel_rest, c.rest) << c.wheel.front();
        EXPECT_TRUE(s.overlay.dirty);
    }
}

TEST(OverlayInput, over_a_pane_with_nothing_open_the_wheel_is_the_panes) {
    Screen s;
    s.settle();
    ASSERT_FALSE(s.overlay.dirty);
    EXPECT_FALSE(overlay_wheel(s.overlay, s.ctx, 0, -3, 400, 400));
    EXPECT_FALSE(s.overlay.dirty);
    EXPECT_TRUE(overlay_wheel(s.overlay, s.ctx, 0, -3, 400, 10)) << "the title bar is the overlay's";
    EXPECT_FALSE(overlay_mouse_button(s.overlay, s.ctx, 0, true, 400, 400, 1));
}

TEST(OverlayInput, double_clicks_need_0_4_seconds_and_5_units) {
    struct Case {
        double apart;
        int dx;
        int count;
    };
    for (const Case& c : {Case{0.3, 4, 2}, Case{0.3, 6, 1}, Case{0.45, 0, 1}}) {
        Screen s;
        s.frame();
        overlay_mouse_button(s.overlay, s.ctx, 0, true, 100, 10, 1);
        overlay_mouse_button(s.overlay, s.ctx, 0, false, 100, 10, 1);
        s.ctx.time += c.apart;
        overlay_mouse_button(s.overlay, s.ctx, 0, true, 100 + c.dx, 10, 1);
        EXPECT_EQ(s.ctx.click_count, c.count) << c.apart << " s, " << c.dx << " px";
        EXPECT_TRUE(s.overlay.press_capture);
        overlay_mouse_button(s.overlay, s.ctx, 0, false, 100 + c.dx, 10, 1);
        EXPECT_FALSE(s.overlay.press_capture);
    }
}

TEST(OverlayInput, keys_become_presses_or_text) {
    // Typed text, or a named key when the text is empty.
    struct Case {
        const char* typed;
        int named;
        bool shift, ctrl, alt;
        int pressed;  // quorl key, or -1 for none
        const char* text;
    };
    const Case cases[] = {
        {"c", -1, false, true, false, quorl::kKeyC, ""},
        {"C", -1, true, true, false, quorl::kKeyC, ""},
        {"7", -1, false, false, true, quorl::kKey7, ""},
        {"\xC3\xA9", -1, false, true, false, -1, ""},
        {"ab", -1, false, false, false, -1, "ab"},
        {"", int(PickerKey::Space), false, false, false, quorl::kKeySpace, " "},
        {"", int(PickerKey::Space), false, true, false, quorl::kKeySpace, ""},
        {"", int(PickerKey::Enter), false, false, false, quorl::kKeyEnter, ""},
        {"", int(PickerKey::PageDown), false, false, false, quorl::kKeyPageDown, ""},
        {"", int(PickerKey::F2), false, false, false, quorl::kKeyF2, ""},
        {"", int(PickerKey::F5), false, false, false, quorl::kKeyF5, ""},
        {"", int(PickerKey::Insert), true, false, false, -1, ""},
    };
    for (const Case& c : cases) {
        KeyEvent key;
        if (c.named < 0) key.key = std::string(c.typed);
        else key.key = static_cast<PickerKey>(c.named);
        key.shift = c.shift;
        key.ctrl = c.ctrl;
        key.alt = c.alt;
        quorl::Ctx ctx;
        ctx.repaint_frames = 0;
        feed_key(ctx, key);
        for (int k = 1; k < quorl::kKeyCount; ++k) {
            EXPECT_EQ(ctx.key_presses[k], k == c.pressed ? 1 : 0) << "key " << k << " for " << c.typed << c.named;
            // No release ever follows: no key is left held.
            EXPECT_FALSE(ctx.keys_down[k]) << "key " << k << " for " << c.typed << c.named;
        }
        EXPECT_EQ(ctx.text_input, c.text);
        EXPECT_EQ(ctx.modifiers, (c.shift ? 1u : 0u) | (c.ctrl ? 2u : 0u) | (c.alt ? 4u : 0u));
        EXPECT_GE(ctx.repaint_frames, 2);
    }
}

TEST(OverlayInput, folder_search_keys_take_go_up_and_close) {
    Screen s;
    s.frame();
    s.overlay.folder_search = list_of(3);
    FolderSearchState& search = *s.overlay.folder_search;
    s.key(PickerKey::Down);
    EXPECT_EQ(search.picker.selected, 1u);
    s.key(PickerKey::Enter);
    const auto* open = test::find_action<act::OpenFolder>(s.overlay.actions);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(search.close_request);
    s.overlay.actions.clear();
    search.close_request = false;
    s.key(PickerKey::Escape);
    EXPECT_TRUE(search.close_request);
    EXPECT_TRUE(s.overlay.actions.empty());
    // Typed text goes to the search field; Backspace on a filter edits it.
    search.picker.filter = "zz";
    s.key(PickerKey::Backspace);
    EXPECT_EQ(s.ctx.key_presses[quorl::kKeyBackspace], 1);
}

TEST(OverlayInput, keys_reach_the_overlay_only_while_it_wants_them) {
    Screen s;
    s.settle();
    EXPECT_FALSE(overlay_key(s.overlay, s.ctx, {std::string("a")})) << "nothing open: the terminal's";
    EXPECT_FALSE(overlay_key(s.overlay, s.ctx, {std::string("c"), false, true, false}));
    s.overlay.settings_open = true;
    EXPECT_TRUE(overlay_key(s.overlay, s.ctx, {std::string("a")})) << "a dialog takes the keys";
    EXPECT_TRUE(overlay_modal_open(s.overlay));
}

}  // namespace
}  // namespace views
