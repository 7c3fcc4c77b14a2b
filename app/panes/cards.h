#pragma once
// Where the terminal panes of the current view sit in the main window: the
// content area below the top bar, the pane cards tiling it (two or four on
// screen, the rest behind page tabs or a sideways slider), each card's text
// area, and the grid size a terminal gets from its text area. Nothing here
// is cached: callers recompute from the App state whenever they need cards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/rect.h"

namespace app {

// n x scale, rounded to nearest (halves away from zero), saturated to 32 bits, NaN as 0.
std::int32_t px(float n, float scale);

struct PaneCard {
    core::Rect card;
    std::size_t pane = 0;  // index into the App's pane list
    core::Rect text;             // the area the character grid is fitted into
};

struct SliderGeometry {
    core::Rect panes;  // the content area less the strip
    core::Rect strip;  // the slider strip along the bottom
    std::size_t first = 0;  // first column shown (two are on screen)
    std::size_t columns = 0;
    std::size_t per_column = 1;
};

// What the card layout depends on.
struct CardInputs {
    std::vector<std::size_t> view_panes;  // pane indices of the current view, in list order
    std::optional<std::size_t> focused;   // the focused pane's index in the pane list
    bool four_per_screen = false;
    bool slider_paging = false;
    bool canvas_layout = false;  // cards are placed freely: no tiled cards
    std::size_t slider_position = 0;
    float scale = 1;
};

// The terminal view's content area of a client area of `width` x `height`.
core::Rect content_rect(std::int32_t width, std::int32_t height, float scale);

// What sits between the top bar and the panes.
enum class TopBand : std::uint8_t {
    none,
    terminals_bar,  // the project page's "Terminals" bar, in its row above the cards
    space_header,   // a space's frame with its header strip (the grid header)
};
// The rows the "Terminals" bar takes: 12 units above it, its 36, and the
// margin below it.
inline constexpr float terminals_bar_band_units = 12 + 36;

// The area the panes are laid out in: the content area less the band. In a
// space the band is the space frame's header strip and the panes sit inside
// the frame, with the margins doubled.
core::Rect pane_area(std::int32_t width, std::int32_t height, float scale, TopBand band);
// The header strip of a space's frame, in which the grid header is drawn.
core::Rect space_header_strip(std::int32_t width, std::int32_t height, float scale);

// The text area of a card.
core::Rect card_text_area(const core::Rect& card, float scale);

std::optional<SliderGeometry> slider_geometry(const CardInputs& in, const core::Rect& content);

// Later cards are on top for hit-testing.
std::vector<PaneCard> pane_cards(const CardInputs& in, const core::Rect& content);

// The band of card `index` in which the views draw its header, one pixel
// inside the card's top: only while it lies wholly inside the content area
// and no later card covers it (later cards lie on top).
std::optional<core::Rect> card_header_band(const std::vector<PaneCard>& cards, std::size_t index, const core::Rect& content,
                                     float scale);

struct GridSize {
    int cols = 0;
    int rows = 0;
    friend bool operator==(const GridSize&, const GridSize&) = default;
};

// The grid a text area holds, or nothing when it holds less than two columns
// or one row (the terminal then keeps its size). A cell size of 0 holds nothing.
std::optional<GridSize> fitted_grid(const core::Rect& text, std::int32_t cell_width, std::int32_t cell_height);

// A card's scrollbar: the track along its right edge below the header and
// the thumb inside it (at the bottom on the live screen, at the top when
// scrolled fully back).
struct Scrollbar {
    core::Rect track;
    core::Rect thumb;
};

// Nothing for a pane without scrollback (or a track of no length).
std::optional<Scrollbar> card_scrollbar(const core::Rect& card, std::size_t scrollback, int rows, float scroll, float scale);

// The rows a pane's scroll bar spans: none while the program shows the
// alternate screen, which has no scrollback of its own.
inline std::size_t scrollbar_rows(std::size_t scrollback, bool alternate_screen) {
    return alternate_screen ? 0 : scrollback;
}

// The scroll position (rows back) that puts the thumb's top `grab` pixels
// above the pointer's y.
float scroll_for_thumb(const Scrollbar& bar, std::size_t scrollback, std::int32_t y, std::int32_t grab);

// Pseudo-consoles take at most this many columns or rows.
inline constexpr int max_console_cells = 32767;

}  // namespace app
