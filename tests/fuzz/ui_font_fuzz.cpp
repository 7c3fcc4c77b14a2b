// Random bytes into the font reader. Whatever parses is walked through every
// reading operation: none may fault, read outside the data or run away, and
// the rasteriser must stay inside the bitmap it is given.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/truetype.h"

namespace {

// Keeps one input's work small enough for many runs a second.
constexpr std::uint32_t kGlyphsTried = 24;
constexpr int kBitmapSide = 48;
constexpr std::uint8_t kGuard = 0xA5;

void render(const quorl::FontInfo& font, std::uint32_t glyph) {
    const auto box = quorl::glyph_box(font, glyph);
    const float scale = 24.0f / std::max<int>(16, quorl::units_per_em(font));
    int w = kBitmapSide, h = kBitmapSide;
    if (box) {
        const float x0 = std::floor(box->x0 * scale), x1 = std::ceil(box->x1 * scale);
        const float y0 = std::floor(-box->y1 * scale), y1 = std::ceil(-box->y0 * scale);
        w = static_cast<int>(std::clamp(x1 - x0, 0.0f, static_cast<float>(kBitmapSide)));
        h = static_cast<int>(std::clamp(y1 - y0, 0.0f, static_cast<float>(kBitmapSide)));
    }
    // One guard row after the bitmap and a spare column in each row.
    const int stride = w + 1;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * (h + 1)), kGuard);
    quorl::rasterize_glyph(font, pixels, 0, w, h, stride, scale, scale, 1.0f / 3, 0, glyph);
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x < stride; ++x) {
            if ((y == h || x == w) && pixels[static_cast<std::size_t>(y * stride + x)] != kGuard) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto font = quorl::parse_font(std::vector<std::uint8_t>(data, data + size));
    if (!font) return 0;
    (void)quorl::typo_metrics(*font);
    std::vector<std::uint32_t> glyphs = {0, 1, 2, 3};
    for (const std::uint32_t c : {0x20u, 0x41u, 0x56u, 0x6Fu, 0xE9u, 0x4E00u, 0xE1B2u, 0x1F600u}) {
        glyphs.push_back(quorl::glyph_index(*font, c));
    }
    for (std::uint32_t g = 4; g < kGlyphsTried; ++g) glyphs.push_back(g * 37 % 65536);
    for (const std::uint32_t g : glyphs) {
        (void)quorl::advance_width(*font, g);
        (void)quorl::kern_advance(*font, g, glyphs[4]);
        for (const quorl::Vertex& v : quorl::glyph_outline(*font, g)) {
            if (v.kind < quorl::kVertexMove || v.kind > quorl::kVertexCubic) std::abort();
        }
        render(*font, g);
    }
    return 0;
}
