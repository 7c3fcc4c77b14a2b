#pragma once
// Resizing a terminal: the main screen and the whole scrollback are
// re-wrapped to the new width, so that lines broken by automatic wrapping
// join again and break at the new width; the cursor stays on the same
// character and the prompt mark on the prompt. The alternate screen is only
// cropped.

#include "term/screen.h"
#include "term/terminal.h"

namespace term {

void grid_resize(Terminal& t, int cols, int rows);

struct Reflowed {
    Screen screen;
    int x = 0;
    int y = 0;
};

// Re-wraps the scrollback and `screen` (with the cursor at x, y) to a
// cols × rows screen. The scrollback is emptied and refilled with the rows
// that end up above the new screen.
Reflowed reflow_screen(Scrollback& scrollback, const Screen& screen, int x, int y, int cols, int rows);

}  // namespace term
