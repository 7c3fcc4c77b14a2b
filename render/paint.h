#pragma once
// Small drawing routines shared by the main window's frame, the note card,
// the alert window and the floating windows. All draw on the software
// canvas; colours are 0xRRGGBB, alphas 0-255, rectangles in pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/canvas.h"

namespace render {

// What the composition and scroll-thumb painters need of a terminal's grid.
struct GridView {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t cursor_column = 0;
    std::int32_t cursor_row = 0;
    std::int32_t cell_width = 0;
    std::int32_t cell_height = 0;
    std::int32_t baseline = 0;  // from a row's top to the glyphs' baseline
    std::int64_t scrollback_lines = 0;
    bool alternate_screen = false;
};

struct CompositionColours {
    std::uint32_t background = 0;
    std::uint32_t text = 0;
    std::uint32_t caret = 0;
};

// A card with a soft three-layer shadow growing downwards and a 1-pixel border.
void draw_card(Canvas& canvas, const core::Rect& rect, std::int32_t radius, std::uint32_t border, std::uint32_t fill);

// The input method's composition text over the grid's cells at its cursor,
// underlined, with a caret after it. `origin` is the grid's top-left pixel.
void draw_composition(Canvas& canvas, SizedFont& face, std::string_view text, const GridView& grid,
                      const CompositionColours& colours, std::int32_t origin_x, std::int32_t origin_y);

// The scroll bar thumb of a terminal pane; nothing without scroll-back or on
// the alternate screen. `offset` is in lines back from the newest output.
void draw_scroll_thumb(Canvas& canvas, const GridView& grid, std::int64_t offset, std::uint32_t colour,
                       const core::Rect& pane, std::int32_t top_inset, float scale, bool hovered);

// Where draw_scroll_thumb puts the thumb, and the track it moves along (the
// thumb's column, top to bottom); nothing where it draws none.
struct ScrollThumb {
    core::Rect thumb;
    core::Rect track;
};
std::optional<ScrollThumb> scroll_thumb_place(const GridView& grid, std::int64_t offset, const core::Rect& pane,
                                              std::int32_t top_inset, float scale, bool hovered);
// The lines back that put the thumb's top `grab` pixels above the pointer's `y`.
double scroll_for_thumb_at(const ScrollThumb& place, std::int64_t scrollback_lines, std::int32_t y, std::int32_t grab);

// The 2 x 4 dot indicator of an agent's activity; still when time <= 0.
void draw_activity_dots(Canvas& canvas, const core::Rect& rect, double time, std::uint32_t first,
                        std::uint32_t second);

// The text, shortened with a trailing "…" until it fits `width`.
std::string fit_with_ellipsis(SizedFont& face, std::string_view text, std::int32_t width);

}  // namespace render
