#include "app/textwidth.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TextWidth : testing::Test {
    render::SizedFont font = render::load_mono_font(14);
};

TEST_F(TextWidth, the_widest_text_or_the_minimum) {
    const std::vector<std::string> texts = {"", "main.rs", "a"};
    const std::int32_t widest = render::measure_text(font, "main.rs");
    ASSERT_GT(widest, 0);
    EXPECT_EQ(app::widest_text(font, texts, 5), widest);
    EXPECT_EQ(app::widest_text(font, texts, widest + 100), widest + 100);
    EXPECT_EQ(app::widest_text(font, {}, 7), 7);
}

TEST_F(TextWidth, the_nearest_boundary_to_the_pointer_wins_and_a_tie_takes_the_earlier) {
    const std::string text = "abc";
    const std::vector<std::size_t> boundaries = {0, 1, 2, 3};
    const float one = float(render::measure_text(font, "a"));
    const float two = float(render::measure_text(font, "ab"));
    ASSERT_GT(one, 0);
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, one / 2), 0u);
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, one / 2 + 0.5f), 1u);
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, (one + two) / 2), 1u);
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, -50), 0u);
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, 10000), 3u);
    EXPECT_EQ(app::nearest_boundary(font, text, {}, 5), 0u);
}

TEST_F(TextWidth, boundaries_step_over_whole_characters) {
    const std::string text = "\xC3\xA9z";  // "éz": two bytes, then one
    const std::vector<std::size_t> boundaries = {0, 2, 3};
    const float first = float(render::measure_text(font, "\xC3\xA9"));
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, first), 1u);
    EXPECT_EQ(app::nearest_boundary(font, text, boundaries, float(render::measure_text(font, text))), 2u);
}

}  // namespace
