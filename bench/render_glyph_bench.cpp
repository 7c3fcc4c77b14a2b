// Rendering the printable ASCII glyphs of the built-in monospace font at
// 14 px: the program's own rasteriser beside FreeType (unhinted, anti-aliased)
// on the same font bytes.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "render/builtin.h"
#include "render/ttf.h"

namespace {

// Both benchmarks walk the same code points in each iteration and report glyphs per second, so
// their rates compare directly. Parsing the font and setting up the library happen before the
// timed loop.
constexpr float kSize = 14.0f;
// Both ends are included: 0x7E - 0x21 + 1 = 94 glyphs an iteration, the count SetItemsProcessed
// uses.
constexpr std::uint32_t kFirst = 0x21, kLast = 0x7E;

void own_rasteriser(benchmark::State& state) {
    const auto face = render::parse_face_static(render::builtin::jetbrainsmono_regular_ttf());
    if (!face) {
        state.SkipWithError("the built-in font does not parse");
        return;
    }
    std::size_t pixels = 0;
    for (auto _ : state) {
        for (std::uint32_t cp = kFirst; cp <= kLast; ++cp) {
            const render::GlyphBitmap g = render::render_glyph(*face, cp, kSize, 0);
            pixels += g.coverage.size();
            benchmark::DoNotOptimize(g.coverage.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * (kLast - kFirst + 1));
    benchmark::DoNotOptimize(pixels);
}
BENCHMARK(own_rasteriser);

void freetype(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const auto bytes = render::builtin::jetbrainsmono_regular_ttf();
    // FreeType returns 0 on success, so the chain stops at the first failure. The face reads from
    // bytes without copying them, so they must outlive it.
    if (FT_Init_FreeType(&library) ||
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kSize))) {
        state.SkipWithError("FreeType could not load the font");
        return;
    }
    std::size_t pixels = 0;
    for (auto _ : state) {
        for (std::uint32_t cp = kFirst; cp <= kLast; ++cp) {
            // Each load overwrites the face's one glyph slot, so its bitmap must be used before
            // the next.
            FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
            pixels += std::size_t(face->glyph->bitmap.rows) * face->glyph->bitmap.width;
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kLast - kFirst + 1));
    benchmark::DoNotOptimize(pixels);
    // The face goes first, because FT_Done_FreeType also destroys faces still open.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(freetype);

}  // namespace

BENCHMARK_MAIN();
