#pragma once
// Operations on the pane list: the pane to focus after another goes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace app {

// What nearest_pane needs of each pane.
struct PaneStanding {
    bool closing = false;
    std::optional<std::uint64_t> group;  // the space it belongs to
};

// A candidate's rating: panes of the reference group first, then the nearest.
struct PaneRating {
    bool group_differs = true;
    std::size_t distance = SIZE_MAX;
    std::size_t index = SIZE_MAX;
    friend bool operator==(const PaneRating&, const PaneRating&) = default;
};

// The best pane among indices [first, end) that beats `best`, skipping
// closing panes; ties keep the lower index. `best` when none beats it.
PaneRating nearest_pane(std::span<const PaneStanding> panes, std::size_t current, std::size_t first,
                        std::size_t end, std::optional<std::uint64_t> reference_group, PaneRating best = {});

}  // namespace app
