#pragma once
// The Canvas layout of the App's project: its terminals as cards on the
// board (app/board/board.h) placed from the project's saved cards, the
// presses, drags, wheel and zoom that move them and the board, the folding
// of cards, the minimap over the board, and the board's part of a saved
// session.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/board/board.h"
#include "app/board/minimap.h"
#include "app/panes/cards.h"
#include "core/workspace.h"
#include "render/canvas.h"

namespace app {

struct App;
struct Terminals;

BoardView board_view(const App& app);
// The board's own part of the window: the panes' area, left of an open
// Manager chat. Cards are drawn cut to it, and its edges pan the board.
core::Rect board_area(const App& app);
// The board is on screen: the project's own view in the Canvas layout.
bool board_shown(const App& app);
// The cards of the board, in pane-list order (later cards on top).
std::vector<PaneCard> board_cards(const App& app);

// Switches the project's view between the grid and the board.
void set_board_layout(App& app, bool canvas);
// Folds a card to its header or opens it again, in a short animation; the
// find bar leaves a card that folds.
void toggle_card_collapse(App& app, std::uint64_t pane_id);
// Steps the folding cards; true while one still moves.
bool board_fold_step(App& app, float dt);

// A left press at (x, y) that the board takes: on a card's header (a card
// drag, and on a second press soon after the first an inline rename) or on
// the empty board (a pan). False when the press belongs to a terminal.
bool board_press(App& app, std::int32_t x, std::int32_t y);
// Carries a drag on; false when none is under way.
bool board_pointer_move(App& app, std::int32_t x, std::int32_t y);
// Ends a drag; false when none was under way.
bool board_release(App& app);
// While a card is dragged into an edge band the board pans under it; true
// while it does (another frame is wanted).
bool board_edge_pan(App& app, float dt);

// Sets the canvas zoom step (held to the zoom table), builds the panes'
// fonts for it and, on the board, keeps the board point under window point
// (x, y) in place; without a point, the middle of the content area.
void set_zoom_step(App& app, int step, std::optional<std::pair<std::int32_t, std::int32_t>> at = std::nullopt);
// Ctrl+wheel over the board: each whole notch one zoom step about the
// pointer. False when the board is not on screen.
bool board_wheel_zoom(App& app, float notches);
// The pointer shape over a card's resize handle, if it is over one.
std::optional<int> board_cursor(const App& app, std::int32_t x, std::int32_t y);
// The cards laid out at zoom 1: their text areas are what the terminals are
// fitted to, so zooming the board never resizes a terminal.
std::vector<PaneCard> board_fit_cards(const App& app);

// The pan, zoom and layout a project's saved session keeps, and back.
void restore_board(App& app, const core::WorkspaceSession& session);
void save_board(const Terminals& terminals, core::WorkspaceSession& session);

// ---- the minimap ----

// The minimap now: on the board, with at least one card, while the board is
// at least 520 units wide.
std::optional<Minimap> board_minimap(const App& app);
// A left press on the minimap starts a jump drag; false elsewhere.
bool minimap_press(App& app, std::int32_t x, std::int32_t y);
// Carries a jump drag on; false when none is under way.
bool minimap_move(App& app, std::int32_t x, std::int32_t y);
// Ends a jump drag; false when none was under way.
bool minimap_release(App& app);

void paint_minimap(const App& app, render::Canvas& canvas);

}  // namespace app
