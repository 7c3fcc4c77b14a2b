#pragma once
// The strip under the grid while its terminals scroll sideways (slider
// paging): the model its band is drawn from, and moving the two columns on
// screen, by the strip's scroll bar or to a terminal that waits off screen.

#include <cstddef>

#include "space/views/space_models.h"

namespace app {

struct App;

// No strip (state 2) unless the grid pages by a slider with more columns
// than fit on screen.
views::StripModel strip_model(const App& app);

// Makes column `first` the first one shown (two are on screen). When the
// focused pane is left off screen, the focus moves into view: to the last
// pane shown when it lay past them, else to the first.
void scroll_pane_rows(App& app, std::size_t first);

// Brings the column at `position` on screen and focuses its first pane.
void show_strip_column(App& app, std::size_t position);

}  // namespace app
