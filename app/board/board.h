#pragma once
// The Canvas layout of the project's terminals: every pane is a card at its
// saved place on a board that pans, folded to its header band when
// collapsed. Board points map to window pixels through the pan and the
// zoom; a card is moved by dragging its header, the board by dragging its
// empty part, and while a card is dragged near an edge of the board's area
// the board pans under it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/panes/cards.h"
#include "app/fade.h"
#include "core/canvas.h"

namespace app {

// The farthest the pan and a card's place go from the origin, either way.
inline constexpr float board_limit = 1'000'000.0f;
// Cards snap to this grid of board units.
inline constexpr float board_snap = 8.0f;
// Board pixels a second the edge pan reaches deep in the edge band.
inline constexpr float edge_pan_speed = 900.0f;

// The top bar over the board and a card's band above its terminal, in units.
inline constexpr float top_bar_units = 40.0f;
inline constexpr float card_header_units = 42.0f;

// The edges of an open card that resize it when dragged.
enum class ResizeHandle : std::uint8_t { right, bottom, corner };

struct CanvasBoard {
    bool shown = false;  // the project's view is laid out as a canvas
    float pan_x = 0, pan_y = 0;
    struct CardDrag {
        std::uint64_t pane = 0;
        std::int32_t press_x = 0, press_y = 0;
        float grab_x = 0, grab_y = 0;  // the pointer's board offset inside the card
        bool moving = false;
        // A drag by an edge or the corner resizes the card instead.
        std::optional<ResizeHandle> resize;
        float press_w = 0, press_h = 0;            // the card's size at the press
        float press_board_x = 0, press_board_y = 0;  // the board point of the press
        bool resized = false;
    };
    std::optional<CardDrag> card_drag;
    struct PanDrag {
        std::int32_t press_x = 0, press_y = 0;
        float pan_x = 0, pan_y = 0;  // at the press
    };
    std::optional<PanDrag> pan_drag;
    // Cards folding or opening: how open each is (0 folded, 1 open).
    std::vector<std::pair<std::uint64_t, Tween>> folds;
    // A press on the minimap drags the view about the board.
    bool minimap_drag = false;
    // Ctrl+wheel notches not yet turned into a zoom step.
    float zoom_rest = 0;
    // The last press on a card's header, for telling a double click.
    std::optional<std::uint64_t> last_header_pane;
    std::chrono::steady_clock::time_point last_header_press{};
};

// How board units meet the window: z = UI scale x zoom factor.
struct BoardView {
    float pan_x = 0, pan_y = 0;
    float scale = 1, zoom = 1;
    std::int32_t band = 0;  // pixels between the top bar's margin and the board's origin
};

// NaN gives 0; the rest is held to the board's limit.
float clamp_board(float value);

// Where a card lies in the window: ((x - pan x) z + g, (y - pan y) z + T + g)
// with g = 8 and T = 40 units; a collapsed card keeps only its header band.
// `openness` between 0 and 1 (a card folding or opening) gives a height
// between the band and the full card; a negative one follows the node.
core::Rect board_card_rect(const core::CanvasNode& node, const BoardView& view, float openness = -1);

struct BoardPoint {
    float x = 0, y = 0;
};
// The board point under a window point.
BoardPoint board_point(std::int32_t x, std::int32_t y, const BoardView& view);

// A dragged card's place: the pointer's board point less the grab, snapped
// to 8 units and held to the limit.
BoardPoint dragged_card_place(BoardPoint pointer, float grab_x, float grab_y);

// The pan after dragging the board from the press point to (x, y).
BoardPoint panned_by_drag(const CanvasBoard::PanDrag& drag, std::int32_t x, std::int32_t y, const BoardView& view);

// How fast the board pans under a dragged card at (x, y), per axis from -1
// to 1: 0 away from the edge bands, growing over one top bar's depth inward
// from each edge of the board's area (the pointer past an edge pans at full
// speed). Over a whole window of width W and height H the area is the
// content below the top bar, inside the margin: the bands end at T + M,
// W - M - T, 2T + M and H - M - T.
BoardPoint edge_pan_factor(std::int32_t x, std::int32_t y, const core::Rect& area, float scale);

struct CardSize {
    float w = 0, h = 0;
    friend bool operator==(const CardSize&, const CardSize&) = default;
};

// A card holding a 90 x 28 terminal with its padding and header, in board
// units, from the terminal font's cell at zoom 1 (pixels) and the UI scale.
CardSize natural_card_size(std::int32_t cell_width, std::int32_t cell_height, float scale);

// The size a card dragged by `handle` takes: the size at the press grown by
// the pointer's board movement, as a multiple of the natural size from 1 to
// 4 (the corner follows the larger of the two ratios, the right edge the
// width, the bottom edge the height), its width snapped to 8 units and its
// height keeping the natural aspect.
CardSize resized_card(CardSize natural, CardSize at_press, BoardPoint moved, ResizeHandle handle);

// The handle of a card under a window point: the right and bottom edges,
// a few pixels deep, and their corner. None on a collapsed card.
std::optional<ResizeHandle> resize_handle_at(const core::Rect& card, bool collapsed, std::int32_t x, std::int32_t y,
                                             float scale);

// The pan that keeps the board point under window point (x, y) in place
// when the zoom factor of `view` becomes `zoom`.
BoardPoint pan_keeping_point(const BoardView& view, float zoom, std::int32_t x, std::int32_t y);

}  // namespace app
