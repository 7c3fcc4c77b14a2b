/*
 * Reorders the pane list while keeping the focus on the same pane. move_pane_by_offset turns a
 * step among visible panes into two list indices, and move_pane does the reordering, corrects the
 * focused index and asks for a new layout and frame. A request that cannot be met returns before
 * anything changes.
 */
#include "app/panes/panepointer.h"

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "space/views/spaces.h"

namespace app {

void move_pane_by_offset(Terminals& terminals, Pointer& pointer, Screen& screen, const views::SpacesState& views,
                         std::size_t index, std::ptrdiff_t offset) {
    PaneGroup group;
    if (views.space_view) {
        if (!views.active_space) return;
        group.space = views.active_space;
    }
    // List indices of the view's live panes; panes of other groups and closing ones do not count
    // as steps. With live {0, 2, 5}, pane 2 moved by 1 goes to index 5.
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < terminals.panes.size(); ++i)
        if (terminals.panes[i].group == group && !terminals.panes[i].closing) live.push_back(i);
    auto at = std::find(live.begin(), live.end(), index);
    if (at == live.end()) return;
    const std::ptrdiff_t target = (at - live.begin()) + offset;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(live.size())) return;
    move_pane(terminals, pointer, screen, index, live[static_cast<std::size_t>(target)]);
}

void move_pane(Terminals& terminals, Pointer& pointer, Screen& screen, std::size_t from, std::size_t to) {
    if (from == to || from >= terminals.panes.size() || to >= terminals.panes.size()) return;
    // The pane takes the other's place; the ones between shift by one.
    const auto first = terminals.panes.begin();
    if (to > from) std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                               first + static_cast<std::ptrdiff_t>(to) + 1);
    else std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                     first + static_cast<std::ptrdiff_t>(from) + 1);
    // Moving 1 to 3 turns A B C D E into A C D B E, so a focus on C goes from 2 to 1.
    std::size_t& focused = terminals.focused;
    if (focused == from) focused = to;
    else if (from < to && focused > from && focused <= to) --focused;
    else if (from > to && focused >= to && focused < from) ++focused;
    // Pointer work on the panes ends: its indices and cells are stale.
    pointer.selecting.reset();
    pointer.scroll_drag.reset();
    pointer.pending_press.reset();
    pointer.hovered_scrollbar.reset();
    pointer.tab_drag.reset();
    terminals.layout_changed = true;
    screen.needs_frame = true;
}

}  // namespace app
