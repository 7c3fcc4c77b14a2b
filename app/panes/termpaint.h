#pragma once
// Painting a terminal pane's cell grid onto a canvas: backgrounds, the
// selection, the cursor, text from the glyph cache, underlines and
// strike-through, at the pane's scroll position. A row that reads as
// ordinary sentences may be drawn in a proportional font instead of on the
// cell grid. Also builds the terminal font from the user's font settings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/choices.h"
#include "core/palette.h"
#include "render/canvas.h"
#include "term/selection.h"
#include "term/terminal.h"

namespace app {

using CellSelection = term::CellSelection;

struct PaneLook {
    const core::TerminalPalette* palette = nullptr;
    float scroll = 0;        // rows back from the live screen, may be fractional
    std::optional<CellSelection> selection;
    bool cursor_shown = true;  // the caller's blink and focus decision
    float dim = 0;             // 0 full colour, 1 text 60 % towards the background
    std::uint16_t hovered_link = 0;
    // The proportional font for rows of prose; none keeps every row on the grid.
    render::SizedFont* prose_font = nullptr;
    // Find matches marked in a lighter tint of the selection colour, sorted
    // by row (the current match is the selection and takes its full colour).
    std::span<const term::TextMatch> matches;
};

// The terminal font for the settings' size, line-height and letter-spacing choices.
render::SizedFont terminal_font(const SettingChoices& choices, float scale);

// The 0xRRGGBB colour of a cell colour in the palette.
std::uint32_t resolve_colour(term::Colour colour, const core::TerminalPalette& palette);

// Where each column of a row starts when the row is drawn in the proportional
// `font`: columns + 1 pixel offsets from the row's left edge (the last one is
// where the row ends). Nothing when the row does not read as prose: it is
// blank; holds a coloured background, box drawing, "=", "{", "|", "}", U+276F
// or two spaces in a row; its letters have more than two colours; it has
// fewer than three words; or its text would be wider than `columns` cells of
// `cell_width`. Leading and trailing blanks keep the cell width.
std::optional<std::vector<std::int32_t>> prose_positions(render::SizedFont& font, std::int32_t cell_width,
                                                         std::span<const term::Cell> cells, int columns);

// Paints the grid with its top-left pixel at (origin_x, origin_y) over a
// pane already cleared to the default background. Returns the rows gone
// through. A font whose cell width or line height is 0 paints nothing. With
// a prose font in `look`, rows that prose_positions accepts are drawn in it,
// every column at its offset.
std::size_t paint_pane(render::Canvas& canvas, render::SizedFont& font, const term::Terminal& grid,
                       const PaneLook& look, std::int32_t origin_x, std::int32_t origin_y);

}  // namespace app
