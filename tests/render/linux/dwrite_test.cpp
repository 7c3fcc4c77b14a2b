// A terminal line of Arabic, Devanagari, CJK and an emoji drawn through the
// system text engine: each run's ink lands in its own cells, cached bitmaps
// are drawn again without rendering, and a recording canvas keeps their ids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/dwrite.h"
#include "render/fonts.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF101010u;

struct Line {
    render::SizedFont font = render::load_mono_font(18);
    std::int32_t cell = font.cell_width;
    std::int32_t width = cell * 40, height = font.line_height;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(width) * height, kBackground);
    render::Canvas canvas = render::canvas_over(pixels.data(), width, height);

    // Ink: pixels the drawing changed, in the columns of cells [first, end).
    std::size_t ink(std::size_t first, std::size_t end) const {
        std::size_t n = 0;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = std::int32_t(first) * cell; x < std::int32_t(end) * cell; ++x)
                if (pixels[std::size_t(y) * width + x] != kBackground) ++n;
        return n;
    }
};

TEST(ComplexText, a_pane_line_draws_each_script_in_its_cells) {
    Line line;
    ASSERT_GT(line.cell, 0);
    // Cells: 0-1 "ok", 3-10 two Arabic words, 12-14 a Devanagari conjunct,
    // 17-18 one wide CJK character, 20-21 a wide emoji.
    const std::u32string cells = U"ok \u0645\u0631\u062D\u0628\u0627 \u0639\u0627 \u0915\u094D\u0937";
    std::vector<render::RunCell> row;
    for (char32_t c : cells) row.push_back({c, c, 1});
    row.resize(24, {U' ', U' ', 1});

    struct Drawn {
        std::size_t first, end;
        std::string text;
    };
    std::vector<Drawn> runs;
    const auto arabic = render::complex_run_at(row, 5);
    ASSERT_TRUE(arabic.has_value());
    // Through the Devanagari, which joins as a complex script; the spaces after stay out.
    EXPECT_EQ(*arabic, (render::CellRun{3, 15}));
    // Runs of one script each, as a pane painter cuts them.
    runs.push_back({3, 11, "\u0645\u0631\u062D\u0628\u0627 \u0639\u0627"});
    runs.push_back({12, 15, "\u0915\u094D\u0937"});
    for (const Drawn& r : runs)
        ASSERT_EQ(render::dwrite_draw_cells(line.canvas, r.text, line.font, 0xE0E0E0, false, false, r.first, r.end,
                                            line.cell, std::int32_t(r.first) * line.cell, 0),
                  render::TextDraw::Drawn);
    // Wide clusters: a box of two cells each.
    ASSERT_EQ(render::dwrite_draw_box(line.canvas, "\u6F22", line.font, 0xE0E0E0, false, false, 2 * line.cell,
                                      17 * line.cell, 0),
              render::TextDraw::Drawn);
    ASSERT_EQ(render::dwrite_draw_box(line.canvas, "\U0001F600", line.font, 0xE0E0E0, false, false, 2 * line.cell,
                                      20 * line.cell, 0),
              render::TextDraw::Drawn);

    for (auto [first, end, what] : {std::tuple{3, 11, "Arabic"}, {12, 15, "Devanagari"}, {17, 19, "CJK"},
                                    {20, 22, "emoji"}})
        EXPECT_GT(line.ink(first, end), std::size_t(line.cell)) << what;
    // Nothing between or after the runs.
    for (auto [first, end] : {std::pair{0, 3}, {11, 12}, {15, 17}, {19, 20}, {22, 40}})
        EXPECT_EQ(line.ink(first, end), 0u) << first << ".." << end;
    // The emoji is in colour: some of its ink is not grey.
    std::size_t coloured = 0;
    for (std::int32_t y = 0; y < line.height; ++y)
        for (std::int32_t x = 20 * line.cell; x < 22 * line.cell; ++x) {
            const std::uint32_t p = line.pixels[std::size_t(y) * line.width + x];
            if ((p >> 16 & 0xFF) != (p & 0xFF)) ++coloured;
        }
    EXPECT_GT(coloured, 20u);
}

TEST(ComplexText, unchanged_rows_are_not_rendered_again_until_the_size_changes) {
    Line line;
    const std::uint64_t before = render::text_renderings();
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(render::dwrite_draw_cells(line.canvas, "\u05E9\u05DC\u05D5\u05DD", line.font, 0xFFFFFF, false,
                                            false, 0, 4, line.cell, 0, 0),
                  render::TextDraw::Drawn);
    EXPECT_EQ(render::text_renderings(), before + 1);
    // Another colour is another bitmap.
    render::dwrite_draw_cells(line.canvas, "\u05E9\u05DC\u05D5\u05DD", line.font, 0xFF0000, false, false, 0, 4,
                              line.cell, 0, 0);
    EXPECT_EQ(render::text_renderings(), before + 2);

    Line bigger;
    bigger.font = render::load_mono_font(24);
    bigger.font.line_height = line.font.line_height;
    render::dwrite_draw_cells(bigger.canvas, "\u05E9\u05DC\u05D5\u05DD", bigger.font, 0xFFFFFF, false, false, 0, 4,
                              line.cell, 0, 0);
    EXPECT_EQ(render::text_renderings(), before + 3);
    EXPECT_EQ(render::text_cache_size(), 1u);
}

TEST(ComplexText, recorded_runs_keep_their_bitmap_id) {
    render::SizedFont font = render::load_mono_font(18);
    render::Recorder recorder;
    render::Canvas canvas = render::canvas_recording(recorder, 400, 40);
    std::uint32_t ids[2] = {};
    for (std::uint32_t& id : ids) {
        ASSERT_EQ(render::dwrite_draw_box(canvas, "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", font, 0xFFFFFF, false,
                                          false, 120, 10, 0),
                  render::TextDraw::Drawn);
        ASSERT_EQ(recorder.commands.size(), 1u);
        const auto* image = std::get_if<render::ImageCommand>(&recorder.commands[0]);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->stable);
        id = image->bitmap_id;
        EXPECT_TRUE(recorder.bitmaps.contains(id));
        render::end_recorded_frame(recorder);
    }
    EXPECT_EQ(ids[0], ids[1]);
}

}  // namespace
