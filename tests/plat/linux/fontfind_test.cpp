#include "plat/fontfind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

TEST(FontFind, every_answer_names_a_font_file_that_exists) {
    using plat::FontRole;
    for (FontRole role : {FontRole::Symbols, FontRole::Chinese, FontRole::Korean, FontRole::Japanese, FontRole::Emoji,
                          FontRole::Monospace, FontRole::Ui, FontRole::UiBold, FontRole::UiItalic,
                          FontRole::UiBoldItalic}) {
        const auto path = plat::system_font_file(role);
        if (!path) continue;  // a system without such a font has none
        EXPECT_TRUE(std::filesystem::is_regular_file(*path)) << *path;
    }
}

namespace {

// The first font of the file (or of the collection) has glyf outlines.
bool holds_truetype_outlines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        if (at + 4 > bytes.size()) return 0u;
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    std::size_t font = bytes.compare(0, 4, "ttcf") == 0 ? u32(12) : 0;
    const unsigned tables = u32(font + 4) >> 16;
    for (unsigned i = 0; i < tables; ++i)
        if (bytes.compare(font + 12 + 16 * i, 4, "glyf") == 0) return true;
    return false;
}

}  // namespace

TEST(FontFind, cjk_roles_take_a_truetype_face_before_a_cff_one) {
    // The set-up installs a TrueType face with ideographs and kana (but no
    // Hangul) beside the CFF-outline ones, which are ranked first.
    const std::string truetype_cjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    if (!std::filesystem::exists(truetype_cjk)) GTEST_SKIP() << "no TrueType CJK face here: " << truetype_cjk;
    for (plat::FontRole role : {plat::FontRole::Chinese, plat::FontRole::Japanese}) {
        const auto path = plat::system_font_file(role);
        ASSERT_TRUE(path) << "role " << static_cast<int>(role);
        EXPECT_TRUE(holds_truetype_outlines(*path)) << *path;
    }
    // Without a TrueType face for the role, the best face of any format.
    EXPECT_TRUE(plat::system_font_file(plat::FontRole::Korean));
}
