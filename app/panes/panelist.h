#pragma once
// Operations on the pane list: unique terminal numbers for restored panes,
// the pane to focus after another goes, the live panes of a list and the
// rows of the terminal tab strip.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

// Saved terminal numbers lie in 1..24.
inline constexpr std::uint64_t max_terminal_number = 24;

// One number per pane, all distinct: a pane keeps a saved number in range
// that no earlier pane has; the others take the smallest positive number
// that no earlier pane took and no later pane keeps.
std::vector<std::uint64_t> assign_terminal_numbers(std::span<const std::uint64_t> saved);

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

// The indices whose pane is not closing, in order.
void keep_live_panes(std::vector<std::size_t>& indices, std::span<const PaneStanding> panes);

// A laid-out pane tile as the tab strip names it.
struct PaneTile {
    std::string name;
    std::uint64_t pane_id = 0;
};

// What tab_rows needs of each pane.
struct PaneMark {
    std::uint64_t pane_id = 0;
    bool attention = false;  // its agent stopped or asked while the user looked elsewhere
};

struct TabRow {
    std::string name;
    std::uint64_t pane_id = 0;
    bool current = false;    // the App's current pane
    bool attention = false;
    bool hovered = false;    // set by the strip as it draws; false when built
    friend bool operator==(const TabRow&, const TabRow&) = default;
};

// One row per tile, in tile order. A tile whose pane is gone keeps its row
// without attention.
std::vector<TabRow> tab_rows(std::span<const PaneTile> tiles, std::span<const PaneMark> panes,
                             std::optional<std::uint64_t> current);

}  // namespace app
