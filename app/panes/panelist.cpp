#include "app/panes/panelist.h"

#include <algorithm>
#include <set>

namespace app {

std::vector<std::uint64_t> assign_terminal_numbers(std::span<const std::uint64_t> saved) {
    const std::size_t n = saved.size();
    std::vector<bool> keeps(n, false);
    std::set<std::uint64_t> kept_so_far;  // every number met so far, kept or not
    for (std::size_t i = 0; i < n; ++i) {
        if (saved[i] >= 1 && saved[i] <= max_terminal_number && !kept_so_far.contains(saved[i])) keeps[i] = true;
        kept_so_far.insert(saved[i]);  // only a number's first occurrence may keep it
    }
    // Numbers kept by the panes not yet numbered.
    std::multiset<std::uint64_t> kept_later;
    for (std::size_t i = 0; i < n; ++i)
        if (keeps[i]) kept_later.insert(saved[i]);

    std::vector<std::uint64_t> out(n);
    std::set<std::uint64_t> given;
    for (std::size_t i = 0; i < n; ++i) {
        if (keeps[i]) {
            kept_later.erase(kept_later.find(saved[i]));
            out[i] = saved[i];
        } else {
            std::uint64_t candidate = 1;
            while (given.contains(candidate) || kept_later.contains(candidate)) ++candidate;
            out[i] = candidate;
        }
        given.insert(out[i]);
    }
    return out;
}

PaneRating nearest_pane(std::span<const PaneStanding> panes, std::size_t current, std::size_t first,
                        std::size_t end, std::optional<std::uint64_t> reference_group, PaneRating best) {
    end = std::min(end, panes.size());
    for (std::size_t i = first; i < end; ++i) {
        if (panes[i].closing) continue;
        PaneRating rating{panes[i].group != reference_group, i > current ? i - current : current - i, i};
        if (std::pair(rating.group_differs, rating.distance) < std::pair(best.group_differs, best.distance))
            best = rating;
    }
    return best;
}

void keep_live_panes(std::vector<std::size_t>& indices, std::span<const PaneStanding> panes) {
    std::erase_if(indices, [&](std::size_t i) { return i >= panes.size() || panes[i].closing; });
}

std::vector<TabRow> tab_rows(std::span<const PaneTile> tiles, std::span<const PaneMark> panes,
                             std::optional<std::uint64_t> current) {
    std::vector<TabRow> rows;
    rows.reserve(tiles.size());
    for (const PaneTile& tile : tiles) {
        TabRow row{tile.name, tile.pane_id, current == tile.pane_id, false, false};
        row.attention = std::any_of(panes.begin(), panes.end(),
                                    [&](const PaneMark& p) { return p.pane_id == tile.pane_id && p.attention; });
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace app
