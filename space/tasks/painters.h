#pragma once
// Paint callbacks that draw a few shapes into a layout node's final
// rectangle: the branch lines of a tree row, an inset box, small dots and an
// agent's avatar. Each keeps the values it captured, since a frame may paint
// a node more than once.

#include <cstdint>

#include "space/agents/avatar.h"
#include "ui/quorl.h"

namespace tasks {

// Stroke width and palette entry of a tree row's branch lines.
inline constexpr float kBranchStroke = 1.5f;
inline constexpr std::uint8_t kBranchPaletteEntry = 8;
inline constexpr std::uint8_t kSmallDotPaletteEntry = 18;

// The vertical line at x + 16 joins the rows above and below; a first child
// reaches up into its parent's row, a last child stops where its curve turns
// right into the short stub that ends at x + 28.
quorl::PaintFn paint_tree_branch(bool first_child, bool last_child);
// A box inset by 1 on every side, corner radius 3.
quorl::PaintFn paint_inset_box(quorl::Colour colour);
// A dot of radius 3.5 at the centre in palette entry 18.
quorl::PaintFn paint_small_dot();
// The agent's avatar filling the rectangle, drawn idle: no bob, eyes shut.
quorl::PaintFn paint_agent_avatar(agents::AvatarLook look);
// A dot of radius 4 at the centre.
quorl::PaintFn paint_dot(quorl::Colour colour);

}  // namespace tasks
