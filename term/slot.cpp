#include "term/slot.h"

#include <algorithm>

namespace term {

std::optional<SlotRect> eased_slot_rect(const SlotLayout& layout, std::uint32_t index, double now) {
    auto move = std::find_if(layout.moves.begin(), layout.moves.end(),
                             [index](const SlotMove& m) { return m.index == index; });
    if (move == layout.moves.end()) return std::nullopt;
    SlotRect target;
    if (move->kind == Slot::by_key) {
        if (!layout.keyed_rects) return std::nullopt;
        auto found = layout.keyed_rects->find(SlotKey{move->key, index});
        if (found == layout.keyed_rects->end()) return std::nullopt;
        target = found->second;
    } else {
        if (index >= layout.rects.size()) return std::nullopt;
        target = layout.rects[index];
    }
    if (!(target.w > 0)) return std::nullopt;
    auto t = static_cast<float>(std::clamp((now - move->started) / slot_move_seconds, 0.0, 1.0));
    float e = 0;
    if (t < 0.5f) {
        e = 4 * t * t * t;
    } else {
        float u = 2 - 2 * t;
        e = 1 - u * u * u / 2;
    }
    const SlotRect& s = move->from;
    return SlotRect{s.x + e * (target.x - s.x), s.y + e * (target.y - s.y), s.w + e * (target.w - s.w),
                    s.h + e * (target.h - s.h)};
}

}  // namespace term
