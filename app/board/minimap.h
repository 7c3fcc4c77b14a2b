#pragma once
// The board's minimap: a small picture of every card in the bottom right
// corner of the board, with the part of the board on screen outlined. A
// press or drag on it brings the board point under the pointer to the
// middle of the screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/board/board.h"
#include "app/panes/cards.h"
#include "render/canvas.h"
#include "ui/rect.h"

namespace app {

struct Minimap {
    core::Rect frame;                          // where it is drawn, window pixels
    float scale = 0;                     // minimap pixels a board unit
    float origin_x = 0, origin_y = 0;    // the board point at the frame's top left
    std::vector<core::Rect> cards;             // the cards, window pixels, in board order
    core::Rect view;                           // the part of the board on screen
};

// Fits the cards into the frame (a margin inside it), centred; the mapping
// depends on the cards only, so it stays put while the board pans. Nothing
// without cards or room. The cards and the visible part are in board units.
std::optional<Minimap> minimap_layout(const std::vector<quorl::Rect>& cards, const quorl::Rect& visible,
                                      const core::Rect& frame, std::int32_t margin);

// The pan that puts the board point under minimap point (x, y) in the middle
// of a visible part `visible_w` x `visible_h` board units large, held to the
// board's limit.
BoardPoint minimap_pan(const Minimap& map, std::int32_t x, std::int32_t y, float visible_w, float visible_h);

}  // namespace app
