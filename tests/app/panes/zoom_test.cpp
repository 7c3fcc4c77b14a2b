#include "app/panes/zoom.h"

#include "app/panes/termpaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builders that draw nothing: a font of cell `per_scale` x scale (rounded),
// optionally growing faster than the scale above it, and a log of the
// scales asked for.
struct FakeBuilders {
    std::vector<float> pane_scales, mono_scales;
    float growth_above_one = 1.0f;  // extra factor of the cell at scales above 1

    render::SizedFont make(float scale, float cell) const {
        render::SizedFont font;
        const float grow = scale > 1.0f ? growth_above_one : 1.0f;
        font.cell_width = static_cast<std::int32_t>(std::lround(cell * scale * grow));
        font.line_height = static_cast<std::int32_t>(std::lround(2 * cell * scale * grow));
        font.size = scale;
        return font;
    }
    app::FontBuilders builders() {
        return {[this](float scale) {
                    pane_scales.push_back(scale);
                    return make(scale, 8);
                },
                [this](float scale) {
                    mono_scales.push_back(scale);
                    return make(scale, 7);
                }};
    }
};

TEST(Zoom, fonts_follow_the_canvas_step_clamped_to_the_font_steps) {
    EXPECT_EQ(app::font_step(2), 5);
    EXPECT_EQ(app::font_step(10), 10);
    EXPECT_EQ(app::font_step(15), 15);
    EXPECT_EQ(app::font_step(200), 15);
    EXPECT_FLOAT_EQ(app::zoom_factor(0), 0.1f);
    EXPECT_FLOAT_EQ(app::zoom_factor(10), 1.0f);
    EXPECT_FLOAT_EQ(app::zoom_factor(99), 2.0f);

    FakeBuilders fake;
    app::PaneFonts fonts;
    app::rebuild_pane_fonts(fonts, fake.builders(), 2.0f, 2);
    // Built at factor 1 for the base cell, then at 0.5 for the canvas's step 2.
    EXPECT_EQ(fake.pane_scales, (std::vector<float>{2.0f, 1.0f}));
    EXPECT_EQ(fonts.base_cell_width, 16);
    EXPECT_EQ(fonts.base_cell_height, 32);
    EXPECT_EQ(fonts.step, 5);
    EXPECT_FLOAT_EQ(fonts.current.pane->size, 1.0f);
    EXPECT_FLOAT_EQ(fonts.current.mono->size, 1.0f);
    EXPECT_TRUE(fonts.cache.contains(10));
}

TEST(Zoom, zooming_back_takes_the_pair_from_the_cache) {
    FakeBuilders fake;
    app::PaneFonts fonts;
    const app::FontBuilders build = fake.builders();
    app::rebuild_pane_fonts(fonts, build, 1.0f, 10);
    ASSERT_EQ(fake.pane_scales.size(), 1u);
    const render::SizedFont* step10 = fonts.current.pane.get();

    app::apply_pane_zoom(fonts, build, 1.0f, 12);
    EXPECT_EQ(fonts.step, 12);
    EXPECT_FLOAT_EQ(fonts.current.pane->size, 1.25f);
    app::apply_pane_zoom(fonts, build, 1.0f, 10);
    EXPECT_EQ(fonts.current.pane.get(), step10);  // the same font, not a new one
    app::apply_pane_zoom(fonts, build, 1.0f, 12);
    app::apply_pane_zoom(fonts, build, 1.0f, 12);  // no change: nothing happens
    EXPECT_EQ(fake.pane_scales.size(), 2u);
    EXPECT_EQ(fake.mono_scales.size(), 2u);
    EXPECT_EQ(fonts.cache.size(), 1u);

    // A settings change forgets every step built before.
    app::rebuild_pane_fonts(fonts, build, 1.0f, 12);
    EXPECT_EQ(fake.pane_scales.size(), 4u);
    EXPECT_EQ(fonts.cache.size(), 1u);
}

TEST(Zoom, a_font_that_outgrows_the_zoomed_cell_is_built_smaller) {
    FakeBuilders fake;
    app::PaneFonts fonts;
    const app::FontBuilders build = fake.builders();
    app::rebuild_pane_fonts(fonts, build, 1.0f, 10);
    fake.pane_scales.clear();

    // 10 % too large above factor 1: 8 x 2 x 1.1 rounds to 18 > 16; the
    // 0.92 try (16.19 x 32.38) is the first that fits 16 x 32.
    fake.growth_above_one = 1.1f;
    app::apply_pane_zoom(fonts, build, 1.0f, 15);
    EXPECT_EQ(fake.pane_scales.size(), 5u);
    ASSERT_FALSE(fake.pane_scales.empty());
    EXPECT_FLOAT_EQ(fake.pane_scales.front(), 2.0f);
    EXPECT_NEAR(fake.pane_scales.back(), 2.0f * 0.92f, 1e-4f);
    EXPECT_EQ(fonts.current.pane->cell_width, 16);
    EXPECT_EQ(fonts.current.pane->line_height, 32);
    // The monospace font takes the pane font's final scale.
    EXPECT_NEAR(fake.mono_scales.back(), 2.0f * 0.92f, 1e-4f);

    // A font that never fits stops at about 68 % of the zoomed size.
    fake.pane_scales.clear();
    fake.growth_above_one = 3.0f;
    app::apply_pane_zoom(fonts, build, 1.0f, 14);
    EXPECT_EQ(fake.pane_scales.size(), 17u);  // the first try and sixteen smaller ones
    EXPECT_NEAR(fake.pane_scales.back(), 1.75f * 0.68f, 1e-4f);
}

TEST(Zoom, the_monospace_font_cell_is_the_advance_of_m_plus_the_spacing) {
    app::SettingChoices choices{};
    choices[1] = 2;  // 100 %
    const render::SizedFont plain = app::monospace_font(choices, 1.0f);
    EXPECT_FLOAT_EQ(plain.size, 14.0f);
    choices[3] = 4;  // 2 px between letters
    const render::SizedFont spaced = app::monospace_font(choices, 2.0f);
    EXPECT_FLOAT_EQ(spaced.size, 28.0f);
    // JetBrains Mono's M advances 0.6 em: 8.4 px at 14 px, 16.8 + 4 at 28 px.
    EXPECT_EQ(plain.cell_width, 8);
    EXPECT_EQ(spaced.cell_width, 21);

    // The settings' builders give a pane font with the terminal font's cell.
    app::PaneFonts fonts;
    app::rebuild_pane_fonts(fonts, app::font_builders(choices), 1.0f, 10);
    EXPECT_EQ(fonts.base_cell_width, app::terminal_font(choices, 1.0f).cell_width);
}

}  // namespace
