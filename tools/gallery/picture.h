#pragma once
// A frame context whose textures live in a software renderer, so that its
// frames can be turned into pictures: by the gallery program and by the
// widget tests that look at pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/quorl.h"

namespace render {
class SoftwareRenderer;
}

namespace quorl::gallery {

// Straight RGBA rows, top to bottom, opaque.
struct Picture {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(std::int32_t x, std::int32_t y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

class PictureTaker {
public:
    // Hooks the context's textures; keep the taker as long as the context.
    explicit PictureTaker(Ctx& ctx);
    // The last ended frame over its clear colour, `rows` pixel rows of it
    // (all when 0 or more than it has).
    Picture take(const Ctx& ctx, std::int32_t rows = 0) const;

private:
    std::shared_ptr<render::SoftwareRenderer> renderer_;
};

// Pictures one above the other, as wide as the widest; the rest is `fill`.
Picture stack(const std::vector<Picture>& pictures, Colour fill);

} // namespace quorl::gallery
