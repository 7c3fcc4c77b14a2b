#include "space/zen/float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zen {
namespace {

TEST(FloatPlacement, cascades_down_and_right_and_wraps_after_six) {
    // A 1920 x 1080 work area at scale 1: 880 x 640, centred, 60 above the middle.
    const core::Rect first = place_new_float(0, 0, 1920, 1080, 1.0f, 0);
    EXPECT_EQ(first, (core::Rect{520, 160, 880, 640}));
    const struct {
        std::uint64_t made;
        std::int32_t x, y;
    } cases[] = {{1, 548, 188}, {5, 660, 300}, {6, 520, 160}, {13, 548, 188}};
    for (const auto& c : cases) {
        const core::Rect r = place_new_float(0, 0, 1920, 1080, 1.0f, c.made);
        EXPECT_EQ(r.x, c.x) << c.made;
        EXPECT_EQ(r.y, c.y) << c.made;
    }
    // At scale 1.5 the size and the step grow by truncation (28 x 1.5 = 42).
    EXPECT_EQ(place_new_float(0, 0, 3000, 2000, 1.5f, 1), (core::Rect{840 + 42, 520 - 90 + 42, 1320, 960}));
}

TEST(FloatPlacement, never_leaves_a_small_work_area) {
    const struct {
        std::int32_t left, top, right, bottom;
        std::uint64_t made;
        core::Rect want;
    } cases[] = {
        {0, 0, 800, 600, 0, {0, 0, 800, 600}},          // smaller than the float: it fills the area
        {0, 0, 800, 600, 5, {0, 0, 800, 600}},          // the cascade cannot push it out
        {100, 50, 1100, 750, 0, {160, 50, 880, 640}},   // the raise stops at the top
        {100, 50, 1100, 750, 5, {220, 110, 880, 640}},  // the steps stop at the right and bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(place_new_float(c.left, c.top, c.right, c.bottom, 1.0f, c.made), c.want) << c.made;
}

TEST(FloatLayout, places_the_header_buttons_panel_and_text) {
    const FloatLayout l = layout_float(880, 640, 1.0f, {14, 40, 20});
    EXPECT_EQ(l.header, (core::Rect{0, 0, 880, 44}));
    EXPECT_EQ(l.hide, (core::Rect{840, 9, 32, 26}));
    EXPECT_EQ(l.kill, (core::Rect{876 - 40 - 40, 9, 40, 26}));
    EXPECT_EQ(l.title_box, (core::Rect{16, 0, 24, 44}));  // at least 24 wide
    EXPECT_EQ(l.chip, (core::Rect{24 + 22, 9, 52 + 40, 26}));
    EXPECT_EQ(l.panel, (core::Rect{4, 44, 872, 592}));
    EXPECT_EQ(l.panel_radius, 12);
    EXPECT_EQ(l.text, (core::Rect{14, 56, 852, 568}));
    EXPECT_EQ(l.corner_radius, 16);
}

TEST(FloatLayout, a_narrow_window_leaves_the_chip_label_no_room) {
    const FloatLayout l = layout_float(150, 120, 1.0f, {14, 200, 20});
    EXPECT_EQ(l.label_room, 0);
    EXPECT_EQ(l.chip.w, 52);  // only the icons
    EXPECT_EQ(l.text.w, 150 - 8 - 20);
    // Shorter than its header and padding: the panel and text are empty, not negative.
    const FloatLayout tiny = layout_float(10, 30, 1.0f, {14, 20, 20});
    EXPECT_EQ(tiny.panel.h, 0);
    EXPECT_EQ(tiny.text.w, 0);
    EXPECT_EQ(tiny.text.h, 0);
    EXPECT_EQ(tiny.corner_radius, 5);  // at most half the width
}

TEST(FloatLayout, scales_every_length_rounding_halves_away_from_zero) {
    EXPECT_EQ(float_px(26, 1.25f), 33);  // 32.5
    EXPECT_EQ(float_px(6, 1.25f), 8);    // 7.5
    const FloatLayout l = layout_float(1760, 1280, 2.0f, {28, 80, 40});
    EXPECT_EQ(l.header.h, 88);
    EXPECT_EQ(l.hide, (core::Rect{1760 - 16 - 64, 18, 64, 52}));
    EXPECT_EQ(l.text, (core::Rect{28, 112, 1760 - 16 - 40, 1280 - 88 - 8 - 48}));
}

TEST(FloatGrid, fills_the_text_area_with_at_least_two_columns_and_a_row) {
    const struct {
        core::Rect text;
        std::int32_t cw, ch;
        FloatGridSize want;
    } cases[] = {
        {{0, 0, 852, 568}, 9, 18, {94, 31}},
        {{0, 0, 5, 5}, 9, 18, {2, 1}},
        {{0, 0, 0, 0}, 9, 18, {2, 1}},
        {{0, 0, 100, 100}, 0, 0, {100, 100}},  // a cell size of 0 counts as 1
    };
    for (const auto& c : cases) EXPECT_EQ(float_grid_size(c.text, c.cw, c.ch), c.want);
}

TEST(FloatText, titles_have_two_digits_and_chips_name_agent_or_folder) {
    EXPECT_EQ(float_title(1), "01");
    EXPECT_EQ(float_title(9), "09");
    EXPECT_EQ(float_title(10), "10");
    EXPECT_EQ(float_title(123), "123");
    EXPECT_EQ(float_chip_label(FloatTerminalKind::Claude, "site"), "claude");
    EXPECT_EQ(float_chip_label(FloatTerminalKind::Codex, "site"), "codex");
    EXPECT_EQ(float_chip_label(FloatTerminalKind::Shell, "site"), "site");
}

TEST(FloatColours, mixes_highlight_and_unfocused_text_and_picks_the_kill_red) {
    const FloatColours dark = float_colours(0x202020, 0xEEEEEE, 0x808080, 0x333333);
    // 0x20 x 79/85 + 0xEE x 6/85 = 29 + 16 = 46 (0x2E) per channel.
    EXPECT_EQ(dark.highlight, 0x2E2E2Eu);
    // 0x80 x 28/51 + 0xEE x 23/51 = 70 + 107 = 177 (0xB1).
    EXPECT_EQ(dark.chip_unfocused, 0xB1B1B1u);
    EXPECT_EQ(dark.kill_hover, 0xFF6B61u);
    EXPECT_EQ(float_colours(0xFAFAFA, 0x111111, 0x777777, 0xDDDDDD).kill_hover, 0xC4271Cu);
}

TEST(FloatColours, a_light_theme_keeps_a_black_panel_with_the_dark_theme_text) {
    core::PaletteSet palettes = core::builtin_palettes();
    palettes[core::kThemeLight].background = 0xFFFFFF;
    palettes[core::kThemeLight].foreground = 0x101010;
    const core::TerminalPalette light = float_terminal_palette(palettes, core::kThemeLight);
    EXPECT_EQ(light.background, 0x000000u);
    EXPECT_EQ(light.cursor, 0xFFFFFFu);
    EXPECT_EQ(light.foreground, palettes[core::kThemeDark].foreground);
    EXPECT_EQ(light.ansi, palettes[core::kThemeDark].ansi);
    const core::TerminalPalette dark = float_terminal_palette(palettes, core::kThemeDark);
    EXPECT_EQ(dark.foreground, palettes[core::kThemeDark].foreground);
    EXPECT_EQ(dark.background, 0x000000u);
}

TEST(FloatShape, rounds_the_corners_and_draws_the_border) {
    const std::int32_t w = 100, h = 60;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0x00123456u);
    round_float_corners(pixels, w, h, 16, 1.0f, 0xFF0000);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x]; };
    EXPECT_EQ(at(0, 0), 0u);                 // outside the rounded corner
    EXPECT_EQ(at(w - 1, h - 1), 0u);
    EXPECT_EQ(at(50, 30), 0xFF123456u);      // inside: the picture, opaque
    EXPECT_EQ(at(50, 0), 0xFFFF0000u);       // the top edge is the border
    EXPECT_EQ(at(0, 30), 0xFFFF0000u);       // and the left one
    EXPECT_EQ(at(50, 1), 0xFF123456u);       // one pixel in, the picture again
    // Along the curve: partly covered, premultiplied (no channel above alpha).
    const std::uint32_t edge = at(4, 4);
    const std::uint32_t alpha = edge >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 255u);
    EXPECT_LE((edge >> 16) & 0xFF, alpha);
    // A buffer too small for its size is left alone.
    std::vector<std::uint32_t> short_buffer(10, 7);
    round_float_corners(short_buffer, w, h, 16, 1.0f, 0xFF0000);
    EXPECT_EQ(short_buffer[0], 7u);
}

TEST(FloatPaste, makes_single_carriage_returns_drops_escapes_and_brackets) {
    const struct {
        const char* text;
        bool bracketed;
        const char* want;
    } cases[] = {
        {"a\r\nb\r\n", false, "a\rb\r"},
        {"a\nb", false, "a\rb"},
        {"a\rb", false, "a\rb"},
        {"x\x1b[31my", false, "x[31my"},
        {"ls\n", true, "\x1b[200~ls\r\x1b[201~"},
        {"evil\x1b[201~rm -rf\n", true, "\x1b[200~evilrm -rf\r\x1b[201~"},  // cannot end the paste early
        {"a\x1b[201~b", false, "ab"},
        {"", true, "\x1b[200~\x1b[201~"},
    };
    for (const auto& c : cases) EXPECT_EQ(float_paste_text(c.text, c.bracketed), c.want) << c.text;
}

TEST(FloatScroll, the_shown_scroll_glides_after_its_target_and_lands_on_it) {
    // 16 ms covers 1 - e^(-0.32) of the way, about 27 %.
    EXPECT_NEAR(glide_scroll(0, 30, 0.016f), 30 * (1 - std::exp(-0.32f)), 1e-4);
    EXPECT_NEAR(glide_scroll(30, 0, 0.016f), 30 * std::exp(-0.32f), 1e-4);
    EXPECT_EQ(glide_scroll(10, 10.01f, 0.016f), 10.01f) << "within the snap it lands";
    EXPECT_EQ(glide_scroll(0, 30, 0), 0) << "no time, no way";
    EXPECT_NEAR(glide_scroll(0, 30, 2.0f), glide_scroll(0, 30, kLongestGlideStep), 1e-6) << "a long pause is one step";
    // Frame after frame it reaches the target, never passing it.
    float shown = 0;
    int frames = 0;
    for (; shown != 30 && frames < 200; ++frames) {
        const float next = glide_scroll(shown, 30, 0.016f);
        ASSERT_GE(next, shown);
        ASSERT_LE(next, 30);
        shown = next;
    }
    EXPECT_EQ(shown, 30);
    EXPECT_GT(frames, 5) << "it glides rather than jumps";
}

TEST(FloatCells, points_map_to_cells_clamped_to_the_grid) {
    const struct {
        std::int32_t x, y;
        GridPoint want;
    } cases[] = {
        {14, 56, {0, 0}}, {14 + 9 * 3 + 8, 56 + 18 * 2 + 17, {3, 2}}, {0, 0, {0, 0}}, {5000, 5000, {79, 23}},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_at_point(14, 56, 9, 18, 80, 24, c.x, c.y), c.want) << c.x;
    // Rows from the top of the scroll-back: 100 lines back, scrolled 10.4 lines up.
    EXPECT_EQ(line_at_point(14, 56, 9, 18, 80, 24, 100, 10.4f, 14, 56 + 18), (GridLine{0, 90 + 1}));
    EXPECT_EQ(line_at_point(14, 56, 9, 18, 80, 24, 5, 9.0f, 14, 56), (GridLine{0, 0}));  // never above the top
}

class FloatMouse : public ::testing::Test {
protected:
    FloatLayout layout = layout_float(880, 640, 1.0f, {14, 40, 20});
    FloatPointer pointer;
    FloatMouseOutcome at(std::uint8_t button, bool released, std::int32_t x, std::int32_t y, bool reporting = false,
                         bool shift = false) {
        return float_mouse_step(pointer, layout, {button, released, x, y, reporting, shift});
    }
    std::int32_t cx(const core::Rect& r) { return r.x + r.w / 2; }
    std::int32_t cy(const core::Rect& r) { return r.y + r.h / 2; }
};

TEST_F(FloatMouse, a_header_button_acts_only_when_pressed_and_released_on_it) {
    EXPECT_EQ(at(0, false, cx(layout.kill), cy(layout.kill)).kind, FloatMouseKind::None);
    EXPECT_EQ(pointer.pressed, kKillButton);
    EXPECT_EQ(at(0, true, cx(layout.kill), cy(layout.kill)).run, kKillButton);
    EXPECT_EQ(pointer.pressed, kNoFloatButton);
    // Released over another button or outside any: nothing runs.
    at(0, false, cx(layout.kill), cy(layout.kill));
    EXPECT_EQ(at(0, true, cx(layout.hide), cy(layout.hide)).run, kNoFloatButton);
    at(0, false, cx(layout.chip), cy(layout.chip));
    EXPECT_EQ(at(0, true, 400, 300).run, kNoFloatButton);
    // Pressed elsewhere and released on a button: nothing either.
    at(0, false, 400, 20);
    EXPECT_EQ(at(0, true, cx(layout.hide), cy(layout.hide)).run, kNoFloatButton);
}

TEST_F(FloatMouse, selects_in_the_text_and_right_release_copies_or_pastes) {
    EXPECT_EQ(at(0, false, 400, 300).kind, FloatMouseKind::StartSelection);
    EXPECT_TRUE(pointer.selecting);
    const FloatMouseOutcome up = at(0, true, 420, 300);
    EXPECT_EQ(up.kind, FloatMouseKind::LeftReleased);
    EXPECT_TRUE(up.ended_selection);
    EXPECT_FALSE(pointer.selecting);
    EXPECT_EQ(at(1, true, 400, 300).kind, FloatMouseKind::CopyOrPaste);
    // A right press, the middle button and a right release in the header do nothing.
    EXPECT_EQ(at(1, false, 400, 300).kind, FloatMouseKind::None);
    EXPECT_EQ(at(2, false, 400, 300).kind, FloatMouseKind::None);
    EXPECT_EQ(at(1, true, 400, 20).kind, FloatMouseKind::None);
}

TEST_F(FloatMouse, a_program_taking_mouse_reports_gets_clicks_unless_shift_is_held) {
    FloatMouseOutcome press = at(0, false, 400, 300, true);
    EXPECT_EQ(press.kind, FloatMouseKind::Report);
    EXPECT_EQ(press.report_code, 0);
    EXPECT_TRUE(pointer.button_held);
    EXPECT_FALSE(pointer.selecting);
    // The release reaches the program even outside the text, as the button was held.
    EXPECT_EQ(at(0, true, 400, 20, true).kind, FloatMouseKind::Report);
    EXPECT_FALSE(pointer.button_held);
    EXPECT_EQ(at(2, false, 400, 300, true).report_code, 1);  // middle
    at(2, true, 400, 300, true);
    EXPECT_EQ(at(1, true, 400, 300, true).report_code, 2);   // right
    EXPECT_EQ(at(0, false, 400, 300, true, true).kind, FloatMouseKind::StartSelection);
    at(0, true, 400, 300, true, true);
    // Header buttons still work over a reporting program.
    at(0, false, cx(layout.hide), cy(layout.hide), true);
    EXPECT_EQ(at(0, true, cx(layout.hide), cy(layout.hide), true).run, kHideButton);
}

}  // namespace
}  // namespace zen
