/*
 * Scans a range of panes once and keeps the best-rated live one.
 */
#include "app/panes/panelist.h"

#include <algorithm>

namespace app {

PaneRating nearest_pane(std::span<const PaneStanding> panes, std::size_t current, std::size_t first,
                        std::size_t end, std::optional<std::uint64_t> reference_group, PaneRating best) {
    end = std::min(end, panes.size());
    for (std::size_t i = first; i < end; ++i) {
        if (panes[i].closing) continue;
        // The indices are unsigned, so the smaller is taken from the larger; with current 4, panes
        // 2 and 6 both rate 2.
        PaneRating rating{panes[i].group != reference_group, i > current ? i - current : current - i, i};
        if (std::pair(rating.group_differs, rating.distance) < std::pair(best.group_differs, best.distance))
            best = rating;
    }
    return best;
}

}  // namespace app
