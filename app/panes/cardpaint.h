#pragma once
// One pane card of the main window: its border and header, the terminal
// grid, and what lies over the grid (the prompt's caret marker, the scroll
// bar, the folder list, the input method's composition, the find bar and
// the appear and close fade).

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "app/panes/cards.h"
#include "core/palette.h"
#include "render/canvas.h"
#include "render/fonts.h"

namespace app {

struct MainWindow;
struct Pane;
struct Pointer;
struct Screen;
struct Terminals;

// What painting a card reads of the window, and what it keeps between
// frames: the prose font made for the pane font, and where the caret
// marker was drawn while its dots move.
struct CardScene {
    Terminals& terminals;  // the panes, their fonts, the find bar and the composition
    const Pointer& pointer;  // the hovered link and scroll bar, a scroll drag
    Screen& screen;
    const MainWindow& window;  // its scale, focus and start
    render::SizedFont* ui_font = nullptr;  // card titles, the find bar and the folder list
    bool prose_rows = false;  // coding agents' prose in the proportional font
};

// How long the prompt's caret marker moves after the last key, click, focus
// change or output of its pane; then it stands still and nothing is drawn.
constexpr auto caret_rest = std::chrono::seconds(5);

// The card's background: the pane's own colour, else the theme's.
std::uint32_t pane_background(const Pane& pane, const core::TerminalPalette& palette);

// Paints the card of a pane at `position` in its view (its number label).
// The views draw the header's texts over a card whose band they were
// given; any other card shows its number and title here.
void paint_card(const CardScene& scene, render::Canvas& canvas, const PaneCard& card, std::size_t position,
                const core::TerminalPalette& base, bool header_by_views = false);

}  // namespace app
