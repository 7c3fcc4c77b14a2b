#pragma once
// Where the host's panels lie in the main window this frame: the Manager
// chat's column at the right, the area it leaves to the terminal cards and
// to the project's page, and the notes card over the panes; and the
// window's facts the project's page reads each frame; the band over the
// panes, their cards and the grids fitted to them.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/panes/cards.h"
#include "core/rect.h"
#include "space/tasks/taskpage.h"

namespace app {

struct App;

// The chat's rectangle in window pixels, while the shown session's chat is
// open; none otherwise (no project, or the start page shows).
std::optional<core::Rect> manager_chat_rect(const App& app);
// The area the terminal cards are laid out in: the content area, less the
// chat's column while the chat is open and the Log & Stats panel's column
// beside the project's terminals.
core::Rect pane_content_rect(const App& app);
// The Log & Stats panel at the right of the project's terminals, in window
// pixels: the workspace's pulse width wide and as high as the panes' area,
// or only its header while folded; none while the project's terminals are
// not on screen.
inline constexpr float log_panel_gap = 8;  // between the panes and the panel
std::optional<core::Rect> log_panel_rect(const App& app);
// The width, from the window's left edge, that the project's page may fill.
std::int32_t page_width(const App& app);

// The notes panel's share of the window, which leaves the pane headers in
// view: a pane's note lies over its pane's card below the card's header,
// the workspace note over the panes' area below their first row of headers.
core::Rect notes_area(const App& app);
// Where the open note card lies; none while it is closed.
std::optional<core::Rect> note_card_place(const App& app);

// What lies between the top bar and the panes now: the "Terminals" bar of
// the project page's full-page mode, a space's header strip, or nothing.
TopBand app_top_band(const App& app);
// The status row's band at the foot of the project's terminals page, in
// window pixels, as high as `status_row_units`; none while the project's
// task page, another space or no project is shown.
inline constexpr float status_row_units = 30;
std::optional<core::Rect> status_row_rect(const App& app);
// The area the panes of the current view are laid out in, above the status
// row while it shows.
core::Rect app_pane_area(const App& app);
// A space on screen lays its terminals out on a board (not offered yet).
bool space_canvas_shown(const App& app);

// The cards of the terminal view's panes in the App's main window now.
std::vector<PaneCard> app_pane_cards(const App& app);
// What the grid's layout is computed from: the shown panes, the focus and the paging.
CardInputs app_card_inputs(const App& app);

// The project's own terminals that its pages hold, in order: those of no
// space that are not closing. Page k holds positions k x panes_per_page on.
std::vector<std::size_t> project_page_panes(const App& app);
// With the page tabs paging: a tab per page once the project's terminals
// fill more than one (while the board lays them out there are no pages).
bool page_tabs_offered(const App& app);

// Resizes each pane on screen to its card's text area; a card too small for
// two columns and a row leaves its pane's size. True when any grid changed.
bool fit_terminals(App& app);

// A project is open in the window and no space view covers it.
bool project_in_view(const App& app);
// What the task page reads of the window this frame: whether its project is
// in view, the scale, the page's size, the chat's column and the column order.
tasks::PageWindow page_window(const App& app);

}  // namespace app
