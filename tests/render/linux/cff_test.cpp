// CFF-outline faces, as the system's CJK fonts are, drawn by the program's
// own glyph cache (the set-up installs them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/fonts.h"
#include "render/ttf.h"

namespace {

const std::string cjk_collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::size_t ink(const std::vector<std::uint8_t>& coverage) {
    std::size_t n = 0;
    for (std::uint8_t c : coverage) n += c > 128 ? 1 : 0;
    return n;
}

}  // namespace

TEST(CffFaces, a_cjk_collection_draws_its_ideographs_kana_and_hangul) {
    if (!std::filesystem::exists(cjk_collection)) GTEST_SKIP() << "no CFF CJK font here: " << cjk_collection;
    std::ifstream file(cjk_collection, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto face = render::parse_face_owned(std::move(bytes));
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->cff);
    for (std::uint32_t cp : {0x4E2Du, 0x3042u, 0xD55Cu}) {
        ASSERT_NE(render::glyph_id(*face, cp), 0) << std::hex << cp;
        const render::GlyphBitmap upright = render::render_glyph(*face, cp, 24, 0);
        EXPECT_GE(upright.width, 12u) << std::hex << cp;
        EXPECT_GE(upright.height, 12u) << std::hex << cp;
        EXPECT_LE(upright.width, 26u) << std::hex << cp;
        EXPECT_GT(ink(upright.coverage), 30u) << std::hex << cp;
        EXPECT_GT(upright.advance, 20.0f) << "a wide advance";
        EXPECT_LE(upright.advance, 24.5f);
        const render::GlyphBitmap slanted = render::render_glyph(*face, cp, 24, 0.2f);
        EXPECT_GT(ink(slanted.coverage), 30u) << std::hex << cp;
        EXPECT_NE(slanted.coverage, upright.coverage) << "the oblique leans the glyph";
    }
}

TEST(CffFaces, hangul_cells_draw_from_the_system_font_not_the_missing_glyph) {
    if (!std::filesystem::exists(cjk_collection)) GTEST_SKIP() << "no CFF CJK font here: " << cjk_collection;
    render::SizedFont mono = render::load_mono_font(16);
    const render::CachedGlyph missing = render::cached_glyph(mono, 0x10FFFD, false, false);
    const render::CachedGlyph hangul = render::cached_glyph(mono, 0xD55C, false, false);
    EXPECT_GT(ink(hangul.coverage), 20u);
    EXPECT_NE(hangul.coverage, missing.coverage) << "drawn as the missing-glyph box";
    EXPECT_GT(hangul.advance, 12.0f);
}
