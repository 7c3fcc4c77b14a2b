// Font files are untrusted: any bytes must parse or be refused, and every
// glyph must render within its budget, without a fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/ttf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto face = render::parse_face_static(std::span(data, size));
    if (!face) return 0;
    constexpr std::uint32_t kCodePoints[] = {0x20, 'A', 'g', 0xE1B2, 0x2605, 0x4E00, 0x1F600};
    for (std::uint32_t cp : kCodePoints) {
        const render::GlyphBitmap g = render::render_glyph(*face, cp, 14.0f, cp % 2 ? 0.2f : 0.0f);
        if (g.coverage.size() != g.width * g.height) __builtin_trap();
    }
    // The bytes map these code points to any glyph, a composite one too.
    for (std::uint32_t id = 0; id < face->glyph_count && id < 64; ++id)
        (void)render::advance_units(*face, static_cast<std::uint16_t>(id));
    return 0;
}
