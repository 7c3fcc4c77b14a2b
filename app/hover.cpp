#include "app/hover.h"

#include <cmath>

#include "app/fade.h"

namespace app {

namespace {

void add_rect(std::optional<core::Rect>& into, const core::Rect& rect) { into = into ? core::union_rect(*into, rect) : rect; }

}  // namespace

float hover_value(const HoverAnimation& entry) { return tween_value(entry.fade); }

void update_hover_animations(HoverTable& table, std::int32_t pointer_x, std::int32_t pointer_y, bool pointer_outside,
                             float dt, bool& animating, std::optional<core::Rect>& dirty) {
    if (!(dt > 0)) dt = 0;  // a clock that stood still or went back
    for (auto it = table.begin(); it != table.end();) {
        HoverAnimation& entry = it->second;
        const float target = !pointer_outside && entry.rect.contains(pointer_x, pointer_y) ? 1.0f : 0.0f;
        retarget(entry.fade, target);
        advance(entry.fade, dt);
        if (tween_running(entry.fade)) animating = true;
        add_rect(dirty, entry.rect);
        if (!tween_running(entry.fade) && entry.fade.to == 0) it = table.erase(it);
        else ++it;
    }
}

std::optional<core::Rect> damage_rect(std::optional<core::Rect> last_drawn, std::span<const core::Rect> parts) {
    std::optional<core::Rect> damage = last_drawn;
    for (const core::Rect& part : parts) add_rect(damage, part);
    return damage;
}

}  // namespace app
