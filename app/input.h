#pragma once
// What the main window's keys and pointer mean for the terminal panes: the
// shortcuts that the window keeps for itself, pasted text as a program
// should get it, and the cell under the pointer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/cards.h"
#include "app/keys.h"
#include "plat/events.h"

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
};

// Which shortcut the key is. Letters are compared in lower case; Ctrl+C
// without a selection reaches the program as an interrupt.
PaneShortcut pane_shortcut(const std::variant<plat::KeyCode, std::string>& key, KeyModifiers mods,
                           bool has_selection);

// Clipboard text as keys for the program: line ends become carriage returns.
// With bracketed paste the text is wrapped in the paste marks, and any end
// mark inside it is dropped so that pasted text cannot end the paste early.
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
std::optional<GridCell> cell_at(const Rect& text, std::int32_t x, std::int32_t y, std::int32_t cell_width,
                                std::int32_t cell_height, int cols, std::size_t first_row, std::size_t total_rows);

}  // namespace app
