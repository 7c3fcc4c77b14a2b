#pragma once
// Pointer work on the panes: the rows a dragged scroll bar shows, and moving
// a pane among the live panes of its view.

#include <cstddef>
#include <cstdint>

namespace views {
struct SpacesState;
}

namespace app {

struct Pointer;
struct Screen;
struct Terminals;

struct ScrollbarDrag {
    std::int32_t card_top = 0;
    std::int32_t card_height = 0;
    float ui_scale = 1.0f;
    std::size_t visible_rows = 0;
    std::size_t scrollback_rows = 0;
    float grab = 0;     // the pointer's distance from the thumb's top
    float pointer_y = 0;
};

// Header strip over a card's grid and the shortest thumb, at scale 1.
inline constexpr float card_header_height = 42.0f;
inline constexpr float min_thumb_length = 14.0f;

// Rows back from the live screen for the pointer at `pointer_y`: the whole
// scroll-back at the top of the track, 0 at its bottom.
float scrollbar_rows_back(const ScrollbarDrag& drag);

// Moves the pane by `offset` places among the live panes of the view shown
// (the active space, or the project); nothing past either end.
void move_pane_by_offset(Terminals& terminals, Pointer& pointer, Screen& screen, const views::SpacesState& views,
                          std::size_t index, std::ptrdiff_t offset);

// Takes the pane out at `from` and puts it in at `to`, the panes between
// shifting by one; the focused index follows, and drags on panes end.
void move_pane(Terminals& terminals, Pointer& pointer, Screen& screen, std::size_t from, std::size_t to);

}  // namespace app
