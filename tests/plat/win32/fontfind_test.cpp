#include "plat/fontfind.h"

#include <gtest/gtest.h>

#include <string>

TEST(FontFind, roles_name_files_of_the_windows_font_folder) {
    struct Case {
        plat::FontRole role;
        std::string file;
    };
    const Case cases[] = {
        {plat::FontRole::Symbols, "\\Fonts\\seguisym.ttf"}, {plat::FontRole::Chinese, "\\Fonts\\msyh.ttc"},
        {plat::FontRole::Korean, "\\Fonts\\malgun.ttf"},    {plat::FontRole::Japanese, "\\Fonts\\YuGothM.ttc"},
        {plat::FontRole::Emoji, "\\Fonts\\seguiemj.ttf"},   {plat::FontRole::Monospace, "\\Fonts\\consola.ttf"},
        {plat::FontRole::UiBoldItalic, "\\Fonts\\segoeuiz.ttf"},
    };
    for (const Case& c : cases) {
        const auto path = plat::system_font_file(c.role);
        ASSERT_TRUE(path);
        ASSERT_GE(path->size(), c.file.size());
        EXPECT_EQ(path->substr(path->size() - c.file.size()), c.file);
    }
}
