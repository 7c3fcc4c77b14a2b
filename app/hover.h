#pragma once
// Widgets that fade in while the pointer is over them, and the part of the
// main window the UI layer covered, both as areas of the window to repaint.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "app/panes/cards.h"
#include "app/fade.h"

namespace app {

struct HoverAnimation {
    core::Rect rect;   // where the widget was drawn last
    Tween fade;  // 0 at rest, 1 fully hovered
};

// By the widget id of the UI layer. The views add an entry when they draw a
// widget that fades on hover; entries back at rest leave the table.
using HoverTable = std::unordered_map<std::uint32_t, HoverAnimation>;

// The entry's value now, eased.
float hover_value(const HoverAnimation& entry);

// Aims each entry at 1 while the pointer is inside the window and its rect,
// else at 0, starting a new fade from the value it has reached; advances
// every fade by `dt` seconds. Each entry's rect joins `dirty`; `animating`
// is set while a fade still runs.
void update_hover_animations(HoverTable& table, std::int32_t pointer_x, std::int32_t pointer_y, bool pointer_outside,
                             float dt, bool& animating, std::optional<core::Rect>& dirty);

// What the UI layer covered when it drew last joined with the parts of its
// last frame: repainting it covers a part that closed as well as what shows
// now. None when there was neither.
std::optional<core::Rect> damage_rect(std::optional<core::Rect> last_drawn, std::span<const core::Rect> parts);

}  // namespace app
