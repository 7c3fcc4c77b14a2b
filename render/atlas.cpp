/*
 * Packs bitmaps left to right on shelves and maps bitmap ids to their spots; alloc does not fill
 * that map, only remember does.
 */
#include "render/atlas.h"

namespace render {

std::optional<AtlasSpot> ShelfAtlas::alloc(std::int32_t w, std::int32_t h) {
    if (w < 1 || h < 1 || w > kAtlasSize || h > kAtlasSize) return std::nullopt;
    AtlasShelf* best = nullptr;
    for (AtlasShelf& s : shelves_) {
        // For h = 20, shelves 20 to 32 pixels high with enough width left qualify; the shortest
        // wins, as it wastes the least height.
        if (s.height < h || s.height > h + h / 2 + 2 || s.used_width > kAtlasSize - w) continue;
        if (!best || s.height < best->height) best = &s;
    }
    if (best) {
        const AtlasSpot spot{best->used_width, best->top};
        best->used_width += w;
        return spot;
    }
    if (used_height_ > kAtlasSize - h) return std::nullopt;
    shelves_.push_back({used_height_, h, w});
    const AtlasSpot spot{0, used_height_};
    used_height_ += h;
    return spot;
}

void ShelfAtlas::clear() {
    shelves_.clear();
    used_height_ = 0;
    placed_.clear();
}

std::optional<AtlasSpot> ShelfAtlas::find(std::uint32_t id) const {
    auto it = placed_.find(id);
    if (it == placed_.end()) return std::nullopt;
    return it->second;
}

}  // namespace render
