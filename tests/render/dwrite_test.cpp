// Finding the runs of a terminal row that go to the system's text engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/dwrite.h"

namespace {

// A row from a string: one cell per character; '|' marks a change of look.
std::vector<render::RunCell> row(std::u32string_view text) {
    std::vector<render::RunCell> cells;
    std::uint64_t look = 1;
    for (char32_t c : text) {
        if (c == U'|') {
            ++look;
            continue;
        }
        cells.push_back({c, c, look});
    }
    return cells;
}

TEST(ComplexRun, runs_join_words_and_leave_edge_spaces) {
    struct Case {
        std::u32string_view text;
        std::size_t column;
        std::optional<render::CellRun> run;
    } cases[] = {
        // Two Arabic words with a space between are one run; the spaces around are not.
        {U"ab \u0645\u0631 \u0628\u0627 cd", 4, render::CellRun{3, 8}},
        {U"ab \u0645\u0631 \u0628\u0627 cd", 7, render::CellRun{3, 8}},
        // A Latin letter next to Hebrew is not part of the run.
        {U"x\u05D0\u05D1y", 1, render::CellRun{1, 3}},
        {U"x\u05D0\u05D1y", 0, std::nullopt},
        // Another look ends the run.
        {U"\u0915\u093F|\u0916", 0, render::CellRun{0, 2}},
        // Empty cells join like spaces but stay inside.
        {std::u32string_view(U"\u0E01\0\u0E02", 3), 2, render::CellRun{0, 3}},
        // Blank cells start nothing.
        {U"  ", 0, std::nullopt},
        // Past the row.
        {U"\u0645", 1, std::nullopt},
        // Presentation forms count.
        {U"\uFEFB\uFB50", 0, render::CellRun{0, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<render::RunCell> cells = row(c.text);
        EXPECT_EQ(render::complex_run_at(cells, c.column), c.run) << "column " << c.column;
    }
}

TEST(ComplexRun, the_character_of_a_cluster_cell_decides) {
    // A cell whose stored code stands for a cluster is judged by the cluster's first character.
    std::vector<render::RunCell> cells = {{U'a', U'a', 1}, {U'\u0915', 0x100000, 1}, {U'\u0916', U'\u0916', 1}};
    EXPECT_EQ(render::complex_run_at(cells, 1), (render::CellRun{1, 3}));
    cells[1].character = U'e';
    EXPECT_EQ(render::complex_run_at(cells, 1), std::nullopt);
}

TEST(ComplexRun, boxes_too_wide_are_refused) {
    render::SizedFont font;
    font.size = 16;
    font.line_height = 20;
    std::vector<std::uint32_t> pixels(16);
    render::Canvas canvas = render::canvas_over(pixels.data(), 4, 4);
    EXPECT_EQ(render::dwrite_draw_box(canvas, "\u0645", font, 0xFFFFFF, false, false, 5000, 0, 0),
              render::TextDraw::Failed);
    EXPECT_EQ(render::dwrite_draw_cells(canvas, "\u0645", font, 0xFFFFFF, false, false, 0, 1000, 10, 0, 0),
              render::TextDraw::Failed);
    EXPECT_EQ(render::dwrite_draw_cells(canvas, "\u0645", font, 0xFFFFFF, false, false, 3, 3, 10, 0, 0),
              render::TextDraw::Failed);
}

}  // namespace
