#include "plat/fontfind.h"

#include <gtest/gtest.h>

#include <filesystem>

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
