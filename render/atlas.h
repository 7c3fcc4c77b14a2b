#pragma once
// The GPU's glyph and image atlas: bitmaps packed on shelves stacked from
// the top of one square texture. A shelf takes bitmaps up to half again its
// own height (and 2 pixels) shorter than it; nothing is freed until the whole
// atlas is emptied.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace render {

inline constexpr std::int32_t kAtlasSize = 2048;  // pixels, each side

struct AtlasShelf {
    std::int32_t top = 0, height = 0, used_width = 0;
};

struct AtlasSpot {
    std::int32_t x = 0, y = 0;
    bool operator==(const AtlasSpot&) const = default;
};

class ShelfAtlas {
public:
    // A place for a width x height bitmap; nothing when it is larger than
    // the atlas or the atlas is full.
    std::optional<AtlasSpot> alloc(std::int32_t width, std::int32_t height);
    void clear();

    std::optional<AtlasSpot> find(std::uint32_t bitmap_id) const;
    void remember(std::uint32_t bitmap_id, AtlasSpot spot) { placed_[bitmap_id] = spot; }

    const std::vector<AtlasShelf>& shelves() const { return shelves_; }

private:
    std::vector<AtlasShelf> shelves_;
    std::int32_t used_height_ = 0;
    std::unordered_map<std::uint32_t, AtlasSpot> placed_;
};

}  // namespace render
