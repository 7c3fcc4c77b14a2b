#pragma once
// Text that the glyph cache cannot draw (scripts whose letters join, reorder
// or combine) goes whole to the system's text engine: this finds such runs in
// a terminal row, renders each run once per look and box, and draws the
// cached bitmap on a canvas (or records it with a stable id, so the GPU keeps
// it in its atlas).
//
// UI thread only: the cache is per thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "render/canvas.h"
#include "render/fonts.h"

namespace render {

// Hebrew to Sinhala, Thai to Tibetan, Myanmar, Khmer, Devanagari Extended
// and the Hebrew and Arabic presentation forms.
bool is_complex_script(char32_t c);

// What a run needs of a terminal cell.
struct RunCell {
    char32_t character = 0;   // its code point, or the first character of its cluster
    char32_t code_point = 0;  // as stored in the cell (0 for an empty cell)
    std::uint64_t look = 0;   // equal for cells of the same colours and attributes
};

// The cells [first, end) to draw as one run.
struct CellRun {
    std::size_t first = 0, end = 0;
    bool operator==(const CellRun&) const = default;
};

// The run that starts at or spans `column`, when the cell there is of a
// complex script: neighbours of the same look join while they are of a
// complex script or blank (spaces join words); blanks at either end are left
// to the glyph cache.
std::optional<CellRun> complex_run_at(std::span<const RunCell> cells, std::size_t column);

enum class TextDraw : std::uint8_t {
    Failed = 0,       // rendering failed or the box is out of range: use the glyph cache
    Drawn = 1,
    Unavailable = 2,  // no system text engine: use the glyph cache
};

// Both draw the text centred in a box of the font's line height with its top
// left at (x, y); colour is 0xRRGGBB. The first takes (end - first) cells of
// cell_width as the box's width.
TextDraw dwrite_draw_cells(Canvas& canvas, std::string_view text, const SizedFont& font, std::uint32_t colour,
                           bool bold, bool italic, std::size_t first, std::size_t end, std::int32_t cell_width,
                           std::int32_t x, std::int32_t y);
TextDraw dwrite_draw_box(Canvas& canvas, std::string_view text, const SizedFont& font, std::uint32_t colour,
                         bool bold, bool italic, std::int32_t width, std::int32_t x, std::int32_t y);

// Cached text bitmaps of this thread, and how many renderings ran.
std::size_t text_cache_size();
std::uint64_t text_renderings();

}  // namespace render
