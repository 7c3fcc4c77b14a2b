#include "render/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using render::Canvas;
using core::Rect;

namespace {

struct Surface {
    std::int32_t width, height;
    std::vector<std::uint32_t> pixels;
    Canvas canvas;
    Surface(std::int32_t w, std::int32_t h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(std::size_t(w) * h, fill), canvas(render::canvas_over(pixels.data(), w, h)) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

}  // namespace

TEST(Paint, card_shadow_grows_downwards_and_radius_1_fills_square) {
    Surface s(60, 60, 0xFFFFFF);
    render::draw_card(s.canvas, Rect{20, 20, 20, 20}, 1, 0x112233, 0x445566);
    EXPECT_EQ(s.at(21, 21), 0x445566u);  // the inner fill's corner is square
    EXPECT_EQ(s.at(25, 20), 0x112233u);  // border
    EXPECT_EQ(s.at(30, 15), 0xFFFFFFu);  // 5 above: no shadow
    EXPECT_NE(s.at(30, 16), 0xFFFFFFu);  // 4 above: the widest layer
    EXPECT_NE(s.at(30, 47), 0xFFFFFFu);  // 8 below
    EXPECT_EQ(s.at(30, 48), 0xFFFFFFu);
}

TEST(Paint, composition_wraps_whole_characters_and_puts_the_caret_after) {
    render::SizedFont mono = render::load_mono_font(10);
    render::Recorder rec;
    Canvas c = render::canvas_recording(rec, 100, 100);
    render::GridView grid;
    grid.columns = 5;
    grid.rows = 3;
    grid.cursor_column = 3;
    grid.cell_width = 6;
    grid.cell_height = 10;
    grid.baseline = 8;
    const render::CompositionColours colours{0x0000FF, 0x00FF00, 0xFF0000};
    // "a" at column 3; the wide "中" does not fit in column 4 and moves whole to row 1.
    render::draw_composition(c, mono, "a\xE4\xB8\xAD", grid, colours, 2, 1);
    std::vector<Rect> backgrounds, underlines, carets;
    for (const auto& cmd : rec.commands) {
        const auto* f = std::get_if<render::FillCommand>(&cmd);
        if (!f) continue;
        const Rect r{f->x, f->y, f->width, f->height};
        if (f->colour == colours.background) backgrounds.push_back(r);
        if (f->colour == colours.text) underlines.push_back(r);
        if (f->colour == colours.caret) carets.push_back(r);
    }
    EXPECT_EQ(backgrounds, (std::vector<Rect>{{2 + 18, 1, 6, 10}, {2, 11, 12, 10}}));
    EXPECT_EQ(underlines, (std::vector<Rect>{{2 + 18, 1 + 8, 6, 1}, {2, 11 + 8, 12, 1}}));  // u = 1, top 2u above the bottom
    EXPECT_EQ(carets, (std::vector<Rect>{{2 + 12, 11, 2, 10}}));

    // A text that ends on the last column puts the caret on the next row.
    rec.commands.clear();
    grid.cursor_column = 4;
    render::draw_composition(c, mono, "x", grid, colours, 0, 0);
    const auto& caret = std::get<render::FillCommand>(rec.commands.back());
    EXPECT_EQ((Rect{caret.x, caret.y, caret.width, caret.height}), (Rect{0, 10, 2, 10}));
}

TEST(Paint, scroll_thumb_tracks_the_offset_and_keeps_its_minimum) {
    const Rect pane{0, 0, 50, 103};  // track 100 with no inset
    struct Case {
        std::int64_t rows, scrollback, offset;
        std::int32_t top, length;
    };
    const Case cases[] = {
        {10, 10000, 0, 1 + 86, 14},      // newest output: thumb at the bottom, minimum length
        {10, 10000, 10000, 1, 14},       // oldest line: at the top
        {50, 50, 25, 1 + 25, 50},        // half way back
        {50, 50, -5, 1 + 50, 50},        // a negative offset counts as 0
    };
    for (const Case& c : cases) {
        Surface s(50, 103);
        render::GridView grid;
        grid.rows = static_cast<std::int32_t>(c.rows);
        grid.scrollback_lines = c.scrollback;
        render::draw_scroll_thumb(s.canvas, grid, c.offset, 0xFFFFFF, pane, 0, 1.0f, false);
        std::int32_t first = -1, last = -1;
        for (int y = 0; y < 103; ++y)
            if (s.at(44, y) != 0) {
                if (first < 0) first = y;
                last = y;
            }
        EXPECT_EQ(first, c.top) << c.offset;
        EXPECT_EQ(last - first + 1, c.length) << c.offset;
    }
    Surface none(50, 103);
    render::GridView alt;
    alt.rows = 10;
    alt.scrollback_lines = 100;
    alt.alternate_screen = true;
    render::draw_scroll_thumb(none.canvas, alt, 0, 0xFFFFFF, pane, 0, 1.0f, true);
    for (std::uint32_t p : none.pixels) EXPECT_EQ(p, 0u);
}

TEST(Paint, activity_dots_shade_rows_towards_the_second_colour) {
    Surface s(40, 40);
    render::draw_activity_dots(s.canvas, Rect{0, 0, 40, 40}, 0, 0x000000, 0x0000C0);
    // h 40: gap 2, dot (34 - 6) / 4 = 7, step 9; grid 16 x 34 centred at (12, 3).
    EXPECT_EQ(s.at(12, 3), 0x000000u);
    EXPECT_EQ(s.at(12 + 9, 3 + 9), 0x000020u);      // row 1: 1/6 of 0xC0
    EXPECT_EQ(s.at(12 + 6, 3 + 27 + 6), 0x000060u); // row 3: half way
    EXPECT_EQ(s.at(12 + 7, 3), 0u);                 // the gap between the columns

    Surface moving(40, 40);
    render::draw_activity_dots(moving.canvas, Rect{0, 0, 40, 40}, 0.4, 0x000000, 0x0000C0);
    // A quarter cycle: the left dot of row 0 weighs (sin(pi/2) / 2 + 0.5) * 0.55.
    EXPECT_EQ(moving.at(12, 3), 0x000000u | std::uint32_t(std::lround(0xC0 * 0.55)));
}

TEST(Paint, fit_with_ellipsis_never_exceeds_the_width) {
    render::SizedFont mono = render::load_mono_font(10);  // 6 px a character, "…" included
    struct Case {
        std::string text;
        std::int32_t width;
        std::string fitted;
    };
    const Case cases[] = {
        {"abcdef", 36, "abcdef"},
        {"abcdef", 35, "abcd\xE2\x80\xA6"},
        {"abcdef", 30, "abcd\xE2\x80\xA6"},
        {"ab\xC3\xA9" "cd", 20, "ab\xE2\x80\xA6"},
        {"abcdef", 3, "\xE2\x80\xA6"},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(render::fit_with_ellipsis(mono, c.text, c.width), c.fitted) << c.text;
}
