#pragma once
// The strip under the grid while its terminals scroll sideways (slider
// paging): the model its band is drawn from, and moving the two columns on
// screen, by the strip's scroll bar or to a terminal that waits off screen.
// Each takes the grid's inputs and the area its cards are laid out in.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/panes/cards.h"
#include "core/rect.h"
#include "space/views/space_models.h"

namespace app {

struct Pane;
struct Screen;
struct Terminals;

// No strip (state 2) unless the grid pages by a slider with more columns
// than fit on screen.
views::StripModel strip_model(const CardInputs& in, const core::Rect& content, const std::vector<Pane>& panes);

// Makes column `first` the first one shown (two are on screen). When the
// focused pane is left off screen, the focus is to move into view: to the
// last pane shown when it lay past them, else to the first; that pane is
// returned, none when the focus stays.
std::optional<std::size_t> scroll_pane_rows(Terminals& terminals, Screen& screen, const CardInputs& in,
                                            const core::Rect& content, std::size_t first);

// Brings the column at `position` on screen; its first pane, returned, is
// to take the focus. None when there is no such column.
std::optional<std::size_t> show_strip_column(Terminals& terminals, Screen& screen, const CardInputs& in,
                                             const core::Rect& content, std::size_t position);

}  // namespace app
