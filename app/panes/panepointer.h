#pragma once
// Pointer work on the panes: the header strip a card's pointer tests leave
// out, and moving a pane among the live panes of its view.

#include <cstddef>
#include <cstdint>

namespace views {
struct SpacesState;
}

namespace app {

struct Pointer;
struct Screen;
struct Terminals;

// Header strip over a card's grid, at scale 1.
inline constexpr float card_header_height = 42.0f;

// Moves the pane by `offset` places among the live panes of the view shown
// (the active space, or the project); nothing past either end.
void move_pane_by_offset(Terminals& terminals, Pointer& pointer, Screen& screen, const views::SpacesState& views,
                          std::size_t index, std::ptrdiff_t offset);

// Takes the pane out at `from` and puts it in at `to`, the panes between
// shifting by one; the focused index follows, and drags on panes end.
void move_pane(Terminals& terminals, Pointer& pointer, Screen& screen, std::size_t from, std::size_t to);

}  // namespace app
