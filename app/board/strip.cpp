/*
 * Turns the geometry of the paged grid into the model of its scroll strip and into moves of the
 * two columns on screen. The functions all start from slider_geometry and end with an empty result
 * when it gives none. Positions in in.view_panes map to columns by per_column, and the entries of
 * view_panes are indices into the pane list. The two moving functions only ask for a new layout
 * and frame; the index they return is for the caller to focus.
 */
#include "app/board/strip.h"

#include <algorithm>
#include <string>

#include "app/app.h"

namespace app {

namespace {

std::string agent_short_name(const Pane& pane) { return pane.agent == AgentCode::Codex ? "Codex" : "Claude"; }

}  // namespace

views::StripModel strip_model(const CardInputs& in, const core::Rect& content, const std::vector<Pane>& panes) {
    views::StripModel model;
    const auto geometry = slider_geometry(in, content);
    if (!geometry) return model;
    model.state = 0;
    model.band = {geometry->strip.x, geometry->strip.y, geometry->strip.w, geometry->strip.h};
    model.first = geometry->first;
    model.count = geometry->columns;
    // One past the last shown column, which is also that column's number counted from 1: first 1
    // of 5 columns gives last 3 and the label "2–3 of 5".
    const std::size_t last = std::min(geometry->first + 2, geometry->columns);
    model.label = std::to_string(geometry->first + 1) + "–" + std::to_string(last) + " of " +
                  std::to_string(geometry->columns);
    // The first pane off screen that waits for the user.
    for (std::size_t position = 0; position < in.view_panes.size(); ++position) {
        // With 2 panes per column, position 5 lies in column 2.
        const std::size_t column = position / geometry->per_column;
        if (column >= geometry->first && column < last) continue;
        const Pane& pane = panes[in.view_panes[position]];
        if (!pane.attention || pane.closing) continue;
        model.state = 1;
        model.waiting = column;
        model.waiting_agent = agent_short_name(pane);
        break;
    }
    return model;
}

std::optional<std::size_t> scroll_pane_rows(Terminals& terminals, Screen& screen, const CardInputs& in,
                                            const core::Rect& content, std::size_t first) {
    const auto geometry = slider_geometry(in, content);
    if (!geometry) return std::nullopt;
    // Held so that two columns stay filled: of 5 columns, a request for 4 becomes 3. The test
    // comes first because the subtraction would wrap below two columns.
    first = std::min(first, geometry->columns >= 2 ? geometry->columns - 2 : 0);
    terminals.slider_position = first;
    terminals.layout_changed = true;
    screen.needs_frame = true;
    const std::size_t begin = first * geometry->per_column;
    const std::size_t end = std::min(in.view_panes.size(), (first + 2) * geometry->per_column);
    if (begin >= end) return std::nullopt;
    const auto at = in.focused ? std::find(in.view_panes.begin(), in.view_panes.end(), *in.focused) : in.view_panes.end();
    // Without a focused pane in the view this equals the size of view_panes, so the tests below
    // also check `at`.
    const auto position = static_cast<std::size_t>(at - in.view_panes.begin());
    if (at != in.view_panes.end() && position >= begin && position < end) return std::nullopt;
    const bool below = at != in.view_panes.end() && position >= end;
    // With 2 panes per column and first 1, positions 2 to 5 are shown: a focus at 7 moves to 5, a
    // focus at 0 or none at all to 2.
    return in.view_panes[below ? end - 1 : begin];
}

std::optional<std::size_t> show_strip_column(Terminals& terminals, Screen& screen, const CardInputs& in,
                                             const core::Rect& content, std::size_t position) {
    const auto geometry = slider_geometry(in, content);
    if (!geometry) return std::nullopt;
    const std::size_t index = position * geometry->per_column;
    if (index >= in.view_panes.size()) return std::nullopt;
    terminals.layout_changed = true;
    screen.needs_frame = true;
    return in.view_panes[index];
}

}  // namespace app
