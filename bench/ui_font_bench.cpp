// The font reader beside FreeType (unhinted, anti-aliased) on the same
// glyphs: the printable ASCII characters of a built-in font at one size.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ui/fonts_builtin.h"
#include "ui/truetype.h"

namespace {

constexpr float kPixelsPerEm = 16;

std::span<const std::uint8_t> font_bytes(int which) {
    return which == 0 ? quorl::builtin_fonts::inter_regular_ttf() : quorl::builtin_fonts::geist_medium_otf();
}

void quorl_rasterize(benchmark::State& state) {
    const auto bytes = font_bytes(static_cast<int>(state.range(0)));
    const auto font = quorl::parse_font({bytes.begin(), bytes.end()});
    if (!font) std::abort();
    const float scale = kPixelsPerEm / quorl::units_per_em(*font);
    std::vector<std::uint32_t> glyphs;
    for (std::uint32_t c = 0x21; c < 0x7F; ++c) glyphs.push_back(quorl::glyph_index(*font, c));
    std::vector<std::uint8_t> pixels(64 * 64);
    for (auto _ : state) {
        for (const std::uint32_t g : glyphs) {
            const auto box = quorl::glyph_box(*font, g);
            if (!box) continue;
            const int x0 = static_cast<int>(std::floor(box->x0 * scale)), y0 = static_cast<int>(std::floor(-box->y1 * scale));
            const int w = static_cast<int>(std::ceil(box->x1 * scale)) - x0;
            const int h = static_cast<int>(std::ceil(-box->y0 * scale)) - y0;
            quorl::rasterize_glyph(*font, pixels, 0, w, h, 64, scale, scale, 0, 0, g);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * glyphs.size()));
}

void freetype_rasterize(benchmark::State& state) {
    const auto bytes = font_bytes(static_cast<int>(state.range(0)));
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kPixelsPerEm)) != 0) {
        std::abort();
    }
    std::vector<FT_UInt> glyphs;
    for (FT_ULong c = 0x21; c < 0x7F; ++c) glyphs.push_back(FT_Get_Char_Index(face, c));
    for (auto _ : state) {
        for (const FT_UInt g : glyphs) {
            FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * glyphs.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void quorl_glyph_index(benchmark::State& state) {
    const auto bytes = font_bytes(0);
    const auto font = quorl::parse_font({bytes.begin(), bytes.end()});
    if (!font) std::abort();
    for (auto _ : state) {
        for (std::uint32_t c = 0x20; c < 0x180; ++c) benchmark::DoNotOptimize(quorl::glyph_index(*font, c));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (0x180 - 0x20)));
}

void freetype_glyph_index(benchmark::State& state) {
    const auto bytes = font_bytes(0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
        std::abort();
    }
    for (auto _ : state) {
        for (FT_ULong c = 0x20; c < 0x180; ++c) benchmark::DoNotOptimize(FT_Get_Char_Index(face, c));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (0x180 - 0x20)));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The text layout's per-face kerning table: every printable ASCII pair
// through GPOS. FreeType reads only the older kern table, so there is no
// counterpart here.
void quorl_kern_ascii_pairs(benchmark::State& state) {
    const auto bytes = font_bytes(static_cast<int>(state.range(0)));
    const auto font = quorl::parse_font({bytes.begin(), bytes.end()});
    if (!font) std::abort();
    std::vector<std::uint32_t> glyphs;
    for (std::uint32_t c = 0x20; c < 0x7F; ++c) glyphs.push_back(quorl::glyph_index(*font, c));
    for (auto _ : state) {
        for (const std::uint32_t a : glyphs) {
            for (const std::uint32_t b : glyphs) benchmark::DoNotOptimize(quorl::kern_advance(*font, a, b));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * glyphs.size() * glyphs.size()));
}

// Argument 0: Inter Regular (TrueType outlines); 1: Geist Medium (CFF).
BENCHMARK(quorl_rasterize)->Arg(0)->Arg(1);
BENCHMARK(freetype_rasterize)->Arg(0)->Arg(1);
BENCHMARK(quorl_glyph_index);
BENCHMARK(quorl_kern_ascii_pairs)->Arg(0)->Arg(1);
BENCHMARK(freetype_glyph_index);

}  // namespace

BENCHMARK_MAIN();
