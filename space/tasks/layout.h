#pragma once
// Where the project page's cards go: three columns (workstation, processes,
// git) in the user's order, or one content rectangle in full-page mode, and
// the strip below. All rectangles are window pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/rect.h"

namespace tasks {

enum class ColumnKind : std::uint8_t { Workstation = 0, Processes = 1, Git = 2 };
using ColumnOrder = std::array<ColumnKind, 3>;
inline constexpr ColumnOrder kDefaultColumnOrder = {ColumnKind::Workstation, ColumnKind::Processes, ColumnKind::Git};

// "workstation", "processes", "git": the drag payload and the config text.
std::string_view column_name(ColumnKind kind);
// Exact, case-sensitive; none for any other text.
std::optional<ColumnKind> column_kind_from_name(std::string_view name);
// The three names joined by ",".
std::string column_order_text(const ColumnOrder& order);
// The order with `a` and `b` in each other's positions.
ColumnOrder swap_columns(ColumnOrder order, ColumnKind a, ColumnKind b);

struct PageLayout {
    std::optional<core::Rect> apps, code, res;  // processes column, top to bottom
    std::optional<core::Rect> side;             // bottom of the git column
    std::optional<core::Rect> station, prompt;  // workstation column, top and bottom
    std::optional<core::Rect> control;          // top of the git column
    core::Rect origin;   // zero size at the content's top-left corner
    core::Rect content;  // full-page mode only; zero size otherwise
    core::Rect strip;    // below the content, across the canvas
    std::array<core::Rect, 3> columns;  // by ColumnKind; a hidden column has zero size
    ColumnOrder order = kDefaultColumnOrder;
};

// Logical sizes the layout works with, before the UI scale.
inline constexpr float kPageGap = 8;
inline constexpr float kStripHeight = 28;
inline constexpr float kGitColumnMinWidth = 1000;
inline constexpr float kResourcesHeight = 144;
inline constexpr float kCodeHeight = 54;
inline constexpr float kPromptHeight = 158;

// Which columns hold a card, by ColumnKind. A column with none is left out
// and the others share its width; the workstation column is always there.
using ColumnsFilled = std::array<bool, 3>;
inline constexpr ColumnsFilled kAllColumnsFilled = {true, true, true};

// `side_height` is the vaults card's wanted height in logical pixels;
// `no_resources` leaves the resources card out.
PageLayout page_layout(core::Rect canvas, float scale, bool full_page, const ColumnOrder& order, float side_height,
                       bool no_resources, const ColumnsFilled& filled = kAllColumnsFilled);

}  // namespace tasks
