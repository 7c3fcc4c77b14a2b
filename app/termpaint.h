#pragma once
// Painting a terminal pane's cell grid onto a canvas: backgrounds, the
// selection, the cursor, text from the glyph cache, underlines and
// strike-through, at the pane's scroll position. Also builds the terminal
// font from the user's font settings.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/choices.h"
#include "core/palette.h"
#include "render/canvas.h"
#include "term/terminal.h"

namespace app {

// A selection between two cells, either end first; absolute rows
// (scrollback first, then the screen).
struct CellSelection {
    std::size_t start_row = 0;
    int start_col = 0;
    std::size_t end_row = 0;
    int end_col = 0;
};

struct PaneLook {
    const core::TerminalPalette* palette = nullptr;
    float scroll = 0;        // rows back from the live screen, may be fractional
    std::optional<CellSelection> selection;
    bool cursor_shown = true;  // the caller's blink and focus decision
    float dim = 0;             // 0 full colour, 1 text 60 % towards the background
    std::uint16_t hovered_link = 0;
};

// The terminal font for the settings' size, line-height and letter-spacing choices.
render::SizedFont terminal_font(const SettingChoices& choices, float scale);

// The 0xRRGGBB colour of a cell colour in the palette.
std::uint32_t resolve_colour(term::Colour colour, const core::TerminalPalette& palette);

// Paints the grid with its top-left pixel at (origin_x, origin_y) over a
// pane already cleared to the default background. Returns the rows gone
// through. A font whose cell width or line height is 0 paints nothing.
std::size_t paint_pane(render::Canvas& canvas, render::SizedFont& font, const term::Terminal& grid,
                       const PaneLook& look, std::int32_t origin_x, std::int32_t origin_y);

}  // namespace app
