#include "app/hover.h"

#include <cmath>

#include "app/fade.h"

namespace app {

namespace {

void add_rect(std::optional<Rect>& into, const Rect& rect) { into = into ? union_rect(*into, rect) : rect; }

}  // namespace

float hover_value(const HoverAnimation& entry) {
    if (!(entry.elapsed < entry.duration)) return entry.to;
    return entry.from + (entry.to - entry.from) * ease_in_out(entry.elapsed / entry.duration);
}

void update_hover_animations(HoverTable& table, std::int32_t pointer_x, std::int32_t pointer_y, bool pointer_outside,
                             float dt, bool& animating, std::optional<Rect>& dirty) {
    if (!(dt > 0)) dt = 0;  // a clock that stood still or went back
    for (auto it = table.begin(); it != table.end();) {
        HoverAnimation& entry = it->second;
        const float target = !pointer_outside && entry.rect.contains(pointer_x, pointer_y) ? 1.0f : 0.0f;
        const float current = hover_value(entry);
        if (target != entry.to) {
            entry.from = current;
            entry.to = target;
            entry.elapsed = 0;
            entry.duration = hover_fade_seconds * std::fabs(target - current);
        }
        entry.elapsed = std::min(entry.elapsed + dt, entry.duration);
        if (entry.elapsed < entry.duration) animating = true;
        add_rect(dirty, entry.rect);
        if (!(entry.elapsed < entry.duration) && entry.to == 0) it = table.erase(it);
        else ++it;
    }
}

std::optional<Rect> damage_rect(std::optional<Rect> last_drawn, std::span<const Rect> parts) {
    std::optional<Rect> damage = last_drawn;
    for (const Rect& part : parts) add_rect(damage, part);
    return damage;
}

}  // namespace app
