/*
 * Paints terminal grids into a plain pixel buffer and checks the result by colour. Program output
 * goes through the terminal parser into a grid, paint_pane draws that grid under a chosen look,
 * and the tests read back the colours of single cells or pixels. The buffer starts out in a marker
 * colour, which tells what the painter left alone from what it drew. The prose tests ask
 * prose_positions for column offsets in a proportional font and then check that text, selection
 * and cursor follow them.
 */
#include "app/panes/termpaint.h"

#include <gtest/gtest.h>

#include "render/dwrite.h"

#include <set>
#include <vector>

#include "term/selection.h"
#include "term/vt.h"
#include "ui/fonts_builtin.h"

namespace {

// The top byte is zero, so the value still compares equal after cell() has masked the pixels to 24
// bits.
constexpr std::uint32_t untouched = 0x00123456;  // never a palette colour

// Leaves the palette and the prose font unset; Picture::paint adds them, as the palette belongs to
// the picture.
app::PaneLook look_of(bool cursor, float scroll = 0, std::optional<app::CellSelection> selection = {},
                      float dim = 0) {
    app::PaneLook look;
    look.cursor_shown = cursor;
    look.scroll = scroll;
    look.selection = selection;
    look.dim = dim;
    return look;
}

// One terminal with its font, palette and pixel buffer. Width and height are worked out once from
// the font's cell size, so a test that changes that size has to put it back before it reads cells.
struct Picture {
    render::SizedFont font = app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1);
    core::TerminalPalette palette = core::builtin_palettes()[core::kThemeDark];
    term::Terminal grid;
    std::vector<std::uint32_t> pixels;
    std::int32_t width = 0, height = 0;

    Picture(int cols, int rows, std::string_view output) : grid(term::new_terminal(cols, rows)) {
        term::vt_parse(grid, output);
        width = cols * font.cell_width;
        // One row more than the grid has: a partly scrolled row that is not cut off at the grid's
        // lower edge would show up there.
        height = (rows + 1) * font.line_height;
    }

    // Refills the buffer on each call, so the results of two paints can be compared pixel by pixel
    // and nothing of the earlier one remains. The look is copied because its palette pointer has
    // to refer to this picture. Returns what paint_pane returns, which the tests read as the
    // number of rows drawn.
    std::size_t paint(const app::PaneLook& given, render::SizedFont* prose_font = nullptr) {
        app::PaneLook look = given;
        look.palette = &palette;
        look.prose_font = prose_font;
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), untouched);
        render::Canvas canvas = render::canvas_over(pixels.data(), width, height);
        return app::paint_pane(canvas, font, grid, look, 0, 0);
    }

    // The distinct colours of one cell of the screen (row 0 at the top).
    std::set<std::uint32_t> cell(int col, int row, int cells = 1) const {
        std::set<std::uint32_t> seen;
        // With more than one cell the box grows to the right. A set with a single colour then
        // proves that the whole span has that colour.
        for (int y = row * font.line_height; y < (row + 1) * font.line_height; ++y)
            for (int x = col * font.cell_width; x < (col + cells) * font.cell_width; ++x)
                seen.insert(pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF);
        return seen;
    }
};

// A proportional font that is the same on every machine.
render::SizedFont proportional_font(float size) {
    auto face = render::parse_face_static(quorl::builtin_fonts::inter_regular_ttf());
    EXPECT_TRUE(face.has_value());
    return render::build_sized_font(std::move(*face), size);
}

}  // namespace

TEST(PanePainting, text_backgrounds_and_the_untouched_default_background) {
    // Columns 0 and 1 hold letters on the default background, column 2 a blank and column 3 a
    // letter on SGR 41, which is palette entry 1. Columns 4 to 11 are never written.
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
    // The wide character fills two columns, so it takes two steps left to get from column 2 back
    // to column 0.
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
    // The look still asks for a cursor. It is drawn only if the look and the grid's own mode both
    // allow it.
    p.paint(look_of(true));
    EXPECT_FALSE(p.cell(0, 0, 2).contains(p.palette.cursor));
}

TEST(PanePainting, selection_order_concealed_cells_and_dimmed_underlines) {
    // SGR 8 conceals the second row: its letters are stored in the grid but must not be drawn.
    Picture p(10, 2, "hello\r\n\x1b[8msecret\x1b[0m");
    // The selection is given as row and column of both ends, here row 0 column 1 to row 1 column
    // 2, with the last column included. That puts column 1 of the first row and column 2 of the
    // second inside, and column 0 of the first outside.
    p.paint(look_of(false, 0, app::CellSelection{0, 1, 1, 2}));
    // A copy is needed because the next paint overwrites the same buffer.
    std::vector<std::uint32_t> forward = p.pixels;
    p.paint(look_of(false, 0, app::CellSelection{1, 2, 0, 1}));
    EXPECT_EQ(p.pixels, forward) << "end-first paints the same cells";
    EXPECT_TRUE(p.cell(1, 0).contains(p.palette.selection));
    EXPECT_FALSE(p.cell(0, 0).contains(p.palette.selection));
    EXPECT_EQ(p.cell(2, 1), std::set<std::uint32_t>{p.palette.selection}) << "selected concealed cell: no text";
    EXPECT_EQ(p.cell(4, 1), std::set<std::uint32_t>{untouched}) << "concealed cell: no text";

    // Dim 1 mixes the text 60 % toward the background: check a solid underline pixel.
    Picture u(4, 1, "\x1b[4m \x1b[0m");
    // The underlined character is a blank, so the cell holds no glyph edges with blended colours
    // of their own.
    u.paint(look_of(false, 0, {}, 1));
    const std::uint32_t fg = u.palette.foreground, bg = u.palette.background;
    // Each 8-bit channel is mixed on its own as 102/255 of the foreground and 153/255 of the
    // background, in whole numbers. For example, 200 over 50 gives (200 * 102 + 50 * 153) / 255 =
    // 110.
    std::uint32_t want = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        want |= ((((fg >> shift) & 0xFF) * 102 + ((bg >> shift) & 0xFF) * 153) / 255) << shift;
    EXPECT_TRUE(u.cell(0, 0).contains(want));
    EXPECT_FALSE(u.cell(0, 0).contains(fg));
}

TEST(PanePainting, joined_scripts_and_coloured_symbols_go_to_the_system_text_engine) {
    {
        // Where no system text engine draws, the glyph cache serves.
        Picture probe(4, 1, "");
        // Draws one letter straight through the text engine into a scratch canvas, with a small
        // picture that only lends its font. Unless the engine reports the letter as drawn, the
        // rendering counts below could not be met, so the test is skipped.
        std::vector<std::uint32_t> scratch(64 * 64);
        render::Canvas canvas = render::canvas_over(scratch.data(), 64, 64);
        if (render::dwrite_draw_box(canvas, "\xd8\xa8", probe.font, 0xFFFFFF, false, false, 20, 0, 0) !=
            render::TextDraw::Drawn)
            GTEST_SKIP() << "no system text engine here";
    }
    // An Arabic word is one run, drawn once from its first cell; a second
    // paint of the same row takes the cached rendering.
    Picture arabic(20, 2, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 ok");
    // The counter is not tied to one picture, so only the difference across a paint means
    // anything.
    const std::uint64_t before = render::text_renderings();
    arabic.paint(look_of(false));
    const std::uint64_t after_first = render::text_renderings();
    EXPECT_EQ(after_first - before, 1u) << "one rendering for the whole word";
    arabic.paint(look_of(false));
    EXPECT_EQ(render::text_renderings(), after_first);
    std::size_t inked = 0;
    // The word takes the first five columns. How the ink spreads over them depends on the shaping
    // of the joined letters, so it is enough that one of them holds more than one colour.
    for (int col = 0; col < 5; ++col) inked += arabic.cell(col, 0).size() > 1;
    EXPECT_GT(inked, 0u);

    // A wide emoji is drawn in its two-cell box by the text engine too.
    Picture emoji(10, 2, "\xf0\x9f\x98\x80 x");
    const std::uint64_t emoji_before = render::text_renderings();
    emoji.paint(look_of(false));
    // The x after the emoji must not add to the count, so exactly one rendering also shows that
    // plain letters stay with the glyph cache.
    EXPECT_EQ(render::text_renderings() - emoji_before, 1u);

    // Plain text never reaches it.
    Picture plain(10, 2, "hello");
    const std::uint64_t plain_before = render::text_renderings();
    plain.paint(look_of(false));
    EXPECT_EQ(render::text_renderings(), plain_before);
}

TEST(PanePainting, fractional_scroll_and_an_empty_cell_size) {
    Picture p(6, 2, "1\r\n2\r\n3\r\n4\r\n5\r\n6");  // four rows in the scrollback
    ASSERT_EQ(p.grid.scrollback.size(), 4u);
    // Unscrolled, the top row is "5", at index 4. Going back 2.5 rows puts the top at 4 - 2.5 =
    // 1.5, so the lower half of "2", all of "3" and the upper half of "4" are visible: three rows.
    EXPECT_EQ(p.paint(look_of(false, 2.5f)), 3u);
    // Row "2" is drawn first, half a line above the top; row "3" below it.
    EXPECT_GT(p.cell(0, 0).size(), 1u);
    const std::vector<std::uint32_t> half = p.pixels;
    // A whole number of rows back counts the extra row as well, though nothing of it may show
    // below the grid, as the next test checks.
    EXPECT_EQ(p.paint(look_of(false, 2)), 3u);
    EXPECT_NE(p.pixels, half);
    EXPECT_EQ(p.paint(look_of(false, 3)), 3u);
    EXPECT_NE(p.pixels, half);
    EXPECT_EQ(p.paint(look_of(false, 100)), 3u) << "clamped to the oldest row";

    const std::int32_t cell_width = p.font.cell_width;
    // A cell width of zero must end the paint before it touches a pixel. The width is restored
    // afterwards only so that cell() can find its way in the buffer, which paint() had already
    // refilled.
    p.font.cell_width = 0;
    EXPECT_EQ(p.paint(look_of(false)), 0u);
    p.font.cell_width = cell_width;
    EXPECT_EQ(p.cell(0, 0, 6), std::set<std::uint32_t>{untouched});
}

TEST(PanePainting, nothing_below_the_last_grid_row_at_any_scroll_position) {
    Picture p(6, 2, "1\r\n2\r\n3\r\n4\r\n5\r\n6");  // four rows in the scrollback
    // Covers both ends, no scroll and the full four rows, with whole and half steps between. At a
    // half step the last visible row is cut by the grid's lower edge, and its other half must not
    // spill into the spare buffer row.
    for (float scroll : {0.0f, 0.5f, 2.0f, 2.5f, 4.0f}) {
        p.paint(look_of(false, scroll));
        EXPECT_EQ(p.cell(0, 2, 6), std::set<std::uint32_t>{untouched}) << "scrolled back " << scroll;
        EXPECT_GT(p.cell(0, 1).size(), 1u) << "the last grid row keeps its text, scrolled back " << scroll;
    }
}

TEST(PanePainting, find_matches_in_a_tint_and_the_current_one_in_the_selection_colour) {
    Picture p(12, 2, "ab ab\r\nxx ab");
    const std::vector<term::TextMatch> matches = term::find_text(p.grid, "ab");
    ASSERT_EQ(matches.size(), 3u);
    // This match is in the list of matches and is the selection too, so its cells show which of
    // the two colours wins.
    app::PaneLook look = look_of(false, 0, app::CellSelection{0, 3, 0, 4});  // the second match is current
    look.matches = matches;
    p.paint(look);
    EXPECT_TRUE(p.cell(3, 0, 2).contains(p.palette.selection));
    std::set<std::uint32_t> tints;
    // The cells of the two other matches, as column and row: "ab" at the start of the first row
    // and at column 3 of the second.
    for (auto [col, row] : {std::pair{0, 0}, {1, 0}, {3, 1}, {4, 1}}) {
        const std::set<std::uint32_t> seen = p.cell(col, row);
        EXPECT_FALSE(seen.contains(p.palette.selection)) << col << "," << row;
        EXPECT_FALSE(seen.contains(untouched)) << "a marked cell: " << col << "," << row;
        // Takes the top left pixel of each cell as its background. A glyph pixel there, or a
        // different tint per match, would put a second colour into the set and fail the size check
        // below.
        tints.insert(p.pixels[static_cast<std::size_t>(row * p.font.line_height * p.width + col * p.font.cell_width)]
                     & 0xFFFFFF);
    }
    ASSERT_EQ(tints.size(), 1u) << "one tint for every other match";
    const std::uint32_t tint = *tints.begin();
    for (int shift = 0; shift <= 16; shift += 8) {
        // Each channel has to lie between those of the selection and the background, as it does in
        // any mix of the two. The exact share is left open, so it can be tuned without touching
        // this test.
        const std::uint32_t t = tint >> shift & 0xFF, sel = p.palette.selection >> shift & 0xFF,
                            bg = p.palette.background >> shift & 0xFF;
        EXPECT_GE(t, std::min(sel, bg));
        EXPECT_LE(t, std::max(sel, bg));
    }
    EXPECT_NE(tint, p.palette.background);
    EXPECT_EQ(p.cell(2, 0), std::set<std::uint32_t>{untouched}) << "between matches";
    EXPECT_FALSE(p.cell(0, 1, 2).contains(tint)) << "unmatched text";
}

namespace {

// One row of program output, whether it should read as prose, and the rule it stands for, which is
// printed when the case fails.
struct ProseCase {
    const char* output;
    bool prose;
    const char* what;
};

// Many cases sit on either side of a limit: three words pass and two do not, two letter colours
// pass and three do not. The default colour counts as one of them, and colours are compared by
// what they resolve to, so a palette index and its SGR code are one colour.
const ProseCase prose_cases[] = {
    {"The quick brown fox", true, "an ordinary sentence in one colour"},
    {"   set aside a bit   ", true, "leading and trailing blanks are trimmed"},
    {"caf\xc3\xa9 na\xc3\xafve r\xc3\xa9sum\xc3\xa9", true, "letters beyond ASCII"},
    {"\x1b[31mred \x1b[32mgreen red", true, "two letter colours"},
    {"\x1b[31mred\x1b[0m, then \x1b[31mred again", true, "the same palette colour counts once"},
    {"\x1b[31mred \x1b[32mgreen \x1b[34mblue", false, "three letter colours"},
    {"\x1b[38;2;1;2;3mone \x1b[38;2;1;2;4mtwo \x1b[39mthree", false, "RGB colours differing in blue"},
    {"\x1b[38;2;1;2;3mone \x1b[39mtwo \x1b[38;2;1;2;3mthree", true, "equal RGB colours count once"},
    {"\x1b[38;5;1mone \x1b[31mtwo \x1b[39mthree", true, "a palette index equals its SGR colour"},
    {"one  two three", false, "two spaces in a row"},
    {"if ok { go on }", false, "a brace"},
    {"a = b plus c", false, "an assignment"},
    {"left | right side", false, "a pipe"},
    {"\xe2\x9d\xaf run the tests", false, "a prompt sign"},
    {"\xe2\x94\x80\xe2\x94\x80 \xe2\x94\x82\xe2\x94\x82 \xe2\x96\x88\xe2\x96\x88", false, "box drawing and blocks"},
    {"hello world", false, "two words"},
    {"12 34 56 78", false, "numbers are no words"},
    {"\x1b[41mone two three", false, "a coloured background"},
    {"one \x1b[7mtwo\x1b[0m three", false, "reverse video is a coloured background"},
    {"", false, "a blank row"},
};

}  // namespace

TEST(ProseRows, sentences_read_as_prose_and_program_output_stays_on_the_grid) {
    render::SizedFont prose = proportional_font(14);
    for (const ProseCase& c : prose_cases) {
        Picture p(40, 1, c.output);
        auto offsets = app::prose_positions(prose, p.font.cell_width, p.grid.screen.row_span(0), 40);
        EXPECT_EQ(offsets.has_value(), c.prose) << c.what;
        // A row of 40 columns gives 41 offsets: the left edge of each column and, at the end, the
        // right edge of the last one.
        if (offsets) {
            EXPECT_EQ(offsets->size(), 41u) << c.what;
        }
    }
}

TEST(ProseRows, offsets_follow_the_proportional_advances_inside_the_trimmed_row) {
    render::SizedFont prose = proportional_font(14);
    // The letters and single spaces take columns 2 to 9, with two blanks on either side. Three
    // short words are just enough for the row to count as prose.
    Picture p(12, 1, "  il mm ii  ");
    const std::int32_t cw = p.font.cell_width;
    auto offsets = app::prose_positions(prose, cw, p.grid.screen.row_span(0), 12);
    ASSERT_TRUE(offsets.has_value());
    const auto& o = *offsets;
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], cw);
    EXPECT_EQ(o[2], 2 * cw) << "leading blanks keep the cell width";
    const float i = render::cached_glyph(prose, 'i', false, false).advance;
    const float l = render::cached_glyph(prose, 'l', false, false).advance;
    const float m = render::cached_glyph(prose, 'm', false, false).advance;
    const float space = render::cached_glyph(prose, ' ', false, false).advance;
    // The running sum is rounded, not each advance, so rounding errors do not add up along the
    // row. By column 10 the sum holds two blank cells, three i, one l, two m and two spaces.
    EXPECT_EQ(o[3], render::round_to_i32(2 * cw + i));
    EXPECT_EQ(o[10], render::round_to_i32(2 * cw + 3 * i + l + 2 * m + 2 * space));
    EXPECT_LT(o[4] - o[3], o[6] - o[5]) << "an l is narrower than an m";
    EXPECT_EQ(o[11] - o[10], cw) << "trailing blanks keep the cell width";
    EXPECT_EQ(o[12] - o[11], cw);
    // Columns past the row's stored cells are blanks.
    auto short_row = app::prose_positions(prose, cw, p.grid.screen.row_span(0).first(10), 12);
    EXPECT_EQ(short_row, offsets);

    // A wide character's column takes its whole advance; its right half none.
    Picture wide(12, 1, "\xe4\xb8\xad is a word");
    // There are no leading blanks here, so the first offset after 0 is the rounded advance of the
    // wide character alone.
    auto w = app::prose_positions(prose, cw, wide.grid.screen.row_span(0), 12);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ((*w)[1], render::round_to_i32(render::cached_glyph(prose, 0x4E2D, false, false).advance));
    EXPECT_EQ((*w)[2], (*w)[1]);
}

TEST(ProseRows, a_row_too_wide_for_the_grid_stays_on_it) {
    Picture p(22, 1, "The quick brown fox");  // three blank columns after the text
    const std::int32_t cw = p.font.cell_width;
    const auto cells = p.grid.screen.row_span(0);
    // At three times the grid font's size the text is wider than the 22 cells, and the row has to
    // fall back to the grid.
    render::SizedFont large = proportional_font(p.font.size * 3);
    EXPECT_FALSE(app::prose_positions(large, cw, cells, 22).has_value());
    // The text alone must fit: the blanks after it do not count.
    render::SizedFont prose = proportional_font(p.font.size);
    auto offsets = app::prose_positions(prose, cw, cells, 22);
    ASSERT_TRUE(offsets.has_value());
    // The text has 19 characters, so offset 19 is its right edge, before the three blanks.
    const std::int32_t needed = (*offsets)[19];
    ASSERT_GT(needed, 0);
    // Division rounded up. If the text needs 150 pixels, (150 + 21) / 22 gives 7: 22 cells of 7
    // hold 154 pixels, while cells of 6 hold only 132, which is why one less has to fail below.
    const std::int32_t narrow = (needed + 21) / 22;  // the least cell width that holds the text
    auto tight = app::prose_positions(prose, narrow, cells, 22);
    ASSERT_TRUE(tight.has_value());
    EXPECT_GT(tight->back(), 22 * narrow) << "the blanks run past the grid row";
    EXPECT_FALSE(app::prose_positions(prose, narrow - 1, cells, 22).has_value());
}

TEST(ProseRows, a_prose_row_is_painted_at_the_proportional_offsets) {
    // The equals sign keeps the second row off the proportional font, so one picture shows both
    // ways of painting.
    Picture p(30, 2, "The quick brown fox\r\nx = 1 + 2 words");
    render::SizedFont prose = proportional_font(p.font.size);
    const auto offsets = app::prose_positions(prose, p.font.cell_width, p.grid.screen.row_span(0), 30);
    ASSERT_TRUE(offsets.has_value());

    p.paint(look_of(false));
    const std::vector<std::uint32_t> grid = p.pixels;
    p.paint(look_of(false), &prose);
    const std::vector<std::uint32_t> proportional = p.pixels;
    EXPECT_NE(proportional, grid);

    // The first row is each glyph of the proportional font at its column's
    // offset; the second row, not prose, is painted as without the font.
    std::vector<std::uint32_t> want(proportional.size(), untouched);
    // Builds the expected picture by hand on a second buffer with the same marker fill, so the
    // background between the glyphs has to match as well.
    render::Canvas canvas = render::canvas_over(want.data(), p.width, p.height);
    const std::string_view text = "The quick brown fox";
    for (std::size_t col = 0; col < text.size(); ++col) {
        // Blanks draw nothing; their width is already in the offsets of the columns after them.
        if (text[col] == ' ') continue;
        const render::CachedGlyph& g = render::cached_glyph(prose, static_cast<unsigned char>(text[col]), false, false);
        // The vertical place is the distance from the top of the row to the top of the glyph, with
        // the baseline at the font's ascent. An ascent of 12, a bottom of -3 and a height of 10
        // give 12 + 3 - 10 = 5.
        render::blend_glyph(canvas, g, (*offsets)[col] + g.left,
                            prose.ascent - g.bottom - static_cast<std::int32_t>(g.height), p.palette.foreground);
    }
    // Pixels are stored line by line, so the first width times line_height values are exactly the
    // first grid row. The rest is the second row and the spare one.
    const auto row_pixels = static_cast<std::size_t>(p.width * p.font.line_height);
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + row_pixels, proportional.begin()));
    EXPECT_TRUE(std::equal(grid.begin() + row_pixels, grid.end(), proportional.begin() + row_pixels));
}

TEST(ProseRows, selection_and_cursor_follow_the_offsets) {
    // The escape sequence counts from 1, so column 11 is index 10 in the offsets.
    Picture p(30, 1, "The quick brown fox\x1b[1;11H");  // cursor on the b of "brown"
    // A bar marks just the left edge of its column, so two neighbouring pixels are enough to find
    // it.
    p.grid.modes.cursor_shape = term::cursor_shape::bar;
    render::SizedFont prose = proportional_font(p.font.size);
    const auto offsets = app::prose_positions(prose, p.font.cell_width, p.grid.screen.row_span(0), 30);
    ASSERT_TRUE(offsets.has_value());
    const std::vector<std::int32_t>& o = *offsets;

    p.paint(look_of(true, 0, app::CellSelection{0, 4, 0, 8}), &prose);  // "quick"
    auto at = [&](std::int32_t x, std::int32_t y) { return p.pixels[static_cast<std::size_t>(y * p.width + x)]; };
    // Column 8 is the last one selected, so the colour has to run up to o[9], the left edge of the
    // space after the word, and stop there. Only the top pixel line is read.
    for (std::int32_t x = o[4]; x < o[9]; ++x) EXPECT_EQ(at(x, 0), p.palette.selection) << x;
    EXPECT_EQ(at(o[4] - 1, 0), untouched);
    EXPECT_EQ(at(o[9], 0), untouched);
    // If the proportional offset happened to equal the grid position, the cursor check would pass
    // even with the offsets ignored.
    ASSERT_NE(o[10], 10 * p.font.cell_width);
    EXPECT_EQ(at(o[10], 0), p.palette.cursor);
    EXPECT_EQ(at(o[10] - 1, 0), untouched);
}
