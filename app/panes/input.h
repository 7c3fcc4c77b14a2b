#pragma once
// What the main window's keys and pointer mean for the terminal panes: the
// shortcuts that the window keeps for itself, pasted text as a program
// should get it, and the cell under the pointer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/panes/cards.h"
#include "plat/events.h"
#include "term/keys.h"

namespace app {

enum class PaneShortcut {
    None,         // the key goes to the focused pane's program
    NewTerminal,  // Ctrl+Shift+N
    ClosePane,    // Ctrl+Shift+W
    Paste,        // Ctrl+Shift+V, Ctrl+V
    Copy,         // Ctrl+Shift+C; Ctrl+C while the pane has a selection
    NextPane,     // Ctrl+Tab
    MoveBack,     // Ctrl+Shift+Left
    MoveForward,  // Ctrl+Shift+Right
    OpenProject,  // Ctrl+Shift+O: a folder dialog, the folder opens as the project
    Find,         // Ctrl+Shift+F: the find bar over the focused pane
    CommandPalette,  // Ctrl+Shift+P: the command palette over the views
    Clear,        // Ctrl+L: clears the pane's screen and scroll-back
    ZoomIn,       // Ctrl+= (also Ctrl++)
    ZoomOut,      // Ctrl+-
    ZoomReset,    // Ctrl+0: back to 100 %
};

// Which shortcut the key is. Letters are compared in lower case; Ctrl+C
// without a selection reaches the program as an interrupt.
PaneShortcut pane_shortcut(const std::variant<plat::KeyCode, std::string>& key, term::KeyModifiers mods,
                           bool has_selection);

// Clipboard text as keys for the program: line ends become carriage returns
// and every escape character is dropped, so that pasted text can neither end
// the paste early nor type keys of its own. With bracketed paste the text is
// wrapped in the paste marks.
std::string paste_bytes(std::string_view text, bool bracketed);

// A cell of a pane's grid: an absolute row (scrollback first) and a column.
struct GridCell {
    std::size_t row = 0;
    int col = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The cell under the pointer in a text area whose first drawn row is
// `first_row` (absolute), clamped into the grid. Nothing outside the area
// or for a cell size of 0.
std::optional<GridCell> cell_at(const core::Rect& text, std::int32_t x, std::int32_t y, std::int32_t cell_width,
                                std::int32_t cell_height, int cols, std::size_t first_row, std::size_t total_rows);

// Mouse cursor shapes, numbered as the window layer's set_cursor takes them.
namespace cursor {
inline constexpr int arrow = 0, hand = 1, ibeam = 2, north_south = 3, west_east = 4, nwse = 5, nesw = 6, move = 7;
}
// The UI library's cursor codes 0-7 as shapes: its 3 and 4 are west-east and
// north-south, the other way round from the shape numbers.
inline constexpr int ui_cursor_shape[8] = {0, 1, 2, 4, 3, 5, 6, 7};

// The borderless window's resize zones.
inline constexpr std::uint8_t no_resize_zone = 255;
// 0 top, 1 bottom, 2 right, 3 left, 4 top right, 5 top left, 6 bottom right,
// 7 bottom left, or no_resize_zone (also for a maximised window).
std::uint8_t resize_zone_at(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool maximized);
// The cursor shape of a zone; the arrow for none.
int resize_zone_cursor(std::uint8_t zone);

}  // namespace app
