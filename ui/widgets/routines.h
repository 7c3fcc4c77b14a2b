// Paint routines that widgets attach to their nodes: each returns the
// closure holding the values captured when the widget was drawn, and draws
// from the node's final rectangle. The step dot, navigation highlight and
// day cell painters live in ui/painters.h.
#pragma once

#include <functional>

#include "ui/quorl.h"

namespace quorl {

// The split divider between two panes: a 1-unit line along it and a 32 × 4
// grip in the accent colour at amount 0..1 of its alpha; nothing at rest.
// horizontal: the divider runs across, between panes above and below.
PaintFn divider_paint(float amount, bool horizontal);
// The texture over the node with its corner radii, times the tint (0: white).
PaintFn image_paint(std::uint64_t texture, Colour tint);
// A view's own drawing, clipped to the node's rectangle.
using CanvasDraw = std::function<void(Ctx&, Rect)>;
PaintFn canvas_paint(CanvasDraw draw);

// A 1-unit line along the node's bottom edge.
PaintFn bottom_rule_paint(Colour colour);
// A 1-unit rule across the node: through its middle (at 0.52 of the height)
// or 2 units above its bottom.
PaintFn markdown_rule_paint(bool middle, Colour colour);

} // namespace quorl
