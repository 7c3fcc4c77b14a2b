#include "app/termpaint.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "term/vt.h"

namespace {

constexpr std::uint32_t untouched = 0x00123456;  // never a palette colour

app::PaneLook look_of(bool cursor, float scroll = 0, std::optional<app::CellSelection> selection = {},
                      float dim = 0) {
    app::PaneLook look;
    look.cursor_shown = cursor;
    look.scroll = scroll;
    look.selection = selection;
    look.dim = dim;
    return look;
}

struct Picture {
    render::SizedFont font = app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1);
    core::TerminalPalette palette = core::builtin_palettes()[core::kThemeDark];
    term::Terminal grid;
    std::vector<std::uint32_t> pixels;
    std::int32_t width = 0, height = 0;

    Picture(int cols, int rows, std::string_view output) : grid(term::new_terminal(cols, rows)) {
        term::vt_parse(grid, output);
        width = cols * font.cell_width;
        height = (rows + 1) * font.line_height;
    }

    std::size_t paint(const app::PaneLook& given) {
        app::PaneLook look = given;
        look.palette = &palette;
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), untouched);
        render::Canvas canvas = render::canvas_over(pixels.data(), width, height);
        return app::paint_pane(canvas, font, grid, look, 0, 0);
    }

    // The distinct colours of one cell of the screen (row 0 at the top).
    std::set<std::uint32_t> cell(int col, int row, int cells = 1) const {
        std::set<std::uint32_t> seen;
        for (int y = row * font.line_height; y < (row + 1) * font.line_height; ++y)
            for (int x = col * font.cell_width; x < (col + cells) * font.cell_width; ++x)
                seen.insert(pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF);
        return seen;
    }
};

}  // namespace

TEST(PanePainting, text_backgrounds_and_the_untouched_default_background) {
    Picture p(12, 2, "ab\x1b[41m c\x1b[0m");
    ASSERT_GT(p.font.cell_width, 0);
    EXPECT_EQ(p.paint(look_of(false)), 2u);  // no extra row without a fractional scroll
    EXPECT_GT(p.cell(0, 0).size(), 1u) << "a glyph in the cell of a";
    EXPECT_GT(p.cell(1, 0).size(), 1u);
    EXPECT_EQ(p.cell(2, 0), std::set<std::uint32_t>{p.palette.ansi[1]}) << "a red blank";
    EXPECT_TRUE(p.cell(3, 0).contains(p.palette.ansi[1]));
    EXPECT_GT(p.cell(3, 0).size(), 1u);
    EXPECT_EQ(p.cell(4, 0, 8), std::set<std::uint32_t>{untouched}) << "the default background is left to the owner";
    EXPECT_EQ(p.cell(0, 1, 12), std::set<std::uint32_t>{untouched});
}

TEST(PanePainting, block_cursor_covers_a_wide_character_and_inverts_it) {
    Picture p(8, 1, "\xe4\xb8\xad\x1b[D\x1b[D");  // a wide character, cursor back on its left half
    ASSERT_EQ(p.grid.x, 0);
    p.paint(look_of(true));
    std::set<std::uint32_t> covered = p.cell(0, 0, 2);
    EXPECT_TRUE(covered.contains(p.palette.cursor));
    EXPECT_FALSE(covered.contains(untouched));
    EXPECT_EQ(p.cell(1, 0).count(untouched), 0u) << "the right half is under the cursor too";
    EXPECT_GT(covered.size(), 1u) << "the character shows through in the background colour";

    // Hidden by the program: no cursor at all.
    p.grid.modes.cursor_visible = false;
    p.paint(look_of(true));
    EXPECT_FALSE(p.cell(0, 0, 2).contains(p.palette.cursor));
}

TEST(PanePainting, selection_order_concealed_cells_and_dimmed_underlines) {
    Picture p(10, 2, "hello\r\n\x1b[8msecret\x1b[0m");
    p.paint(look_of(false, 0, app::CellSelection{0, 1, 1, 2}));
    std::vector<std::uint32_t> forward = p.pixels;
    p.paint(look_of(false, 0, app::CellSelection{1, 2, 0, 1}));
    EXPECT_EQ(p.pixels, forward) << "end-first paints the same cells";
    EXPECT_TRUE(p.cell(1, 0).contains(p.palette.selection));
    EXPECT_FALSE(p.cell(0, 0).contains(p.palette.selection));
    EXPECT_EQ(p.cell(2, 1), std::set<std::uint32_t>{p.palette.selection}) << "selected concealed cell: no text";
    EXPECT_EQ(p.cell(4, 1), std::set<std::uint32_t>{untouched}) << "concealed cell: no text";

    // Dim 1 mixes the text 60 % toward the background: check a solid underline pixel.
    Picture u(4, 1, "\x1b[4m \x1b[0m");
    u.paint(look_of(false, 0, {}, 1));
    const std::uint32_t fg = u.palette.foreground, bg = u.palette.background;
    std::uint32_t want = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        want |= ((((fg >> shift) & 0xFF) * 102 + ((bg >> shift) & 0xFF) * 153) / 255) << shift;
    EXPECT_TRUE(u.cell(0, 0).contains(want));
    EXPECT_FALSE(u.cell(0, 0).contains(fg));
}

TEST(PanePainting, fractional_scroll_and_an_empty_cell_size) {
    Picture p(6, 2, "1\r\n2\r\n3\r\n4\r\n5\r\n6");  // four rows in the scrollback
    ASSERT_EQ(p.grid.scrollback.size(), 4u);
    EXPECT_EQ(p.paint(look_of(false, 2.5f)), 3u);
    // Row "2" is drawn first, half a line above the top; row "3" below it.
    EXPECT_GT(p.cell(0, 0).size(), 1u);
    const std::vector<std::uint32_t> half = p.pixels;
    EXPECT_EQ(p.paint(look_of(false, 2)), 3u);
    EXPECT_NE(p.pixels, half);
    EXPECT_EQ(p.paint(look_of(false, 3)), 3u);
    EXPECT_NE(p.pixels, half);
    EXPECT_EQ(p.paint(look_of(false, 100)), 3u) << "clamped to the oldest row";

    const std::int32_t cell_width = p.font.cell_width;
    p.font.cell_width = 0;
    EXPECT_EQ(p.paint(look_of(false)), 0u);
    p.font.cell_width = cell_width;
    EXPECT_EQ(p.cell(0, 0, 6), std::set<std::uint32_t>{untouched});
}
