#pragma once
// The tree connector at the left of the App Manager's rows under a kind:
// a vertical line that joins the rows and a short curved branch into each.

#include <cstdint>

#include "ui/quorl.h"

namespace services {

// Stroke width and palette entry of a tree row's branch lines.
inline constexpr float kBranchStroke = 1.5f;
inline constexpr std::uint8_t kBranchPaletteEntry = 8;

// The vertical line at x + 16 joins the rows above and below; a first child
// reaches up into its parent's row, a last child stops where its curve turns
// right into the short stub that ends at x + 28.
void draw_tree_branch(quorl::Ctx& ctx, quorl::Rect row, bool first_child, bool last_child);
// The same as the paint of the row's own node.
quorl::PaintFn paint_tree_branch(bool first_child, bool last_child);

}  // namespace services
