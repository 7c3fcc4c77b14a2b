#include "ui/theme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quorl {
namespace {

std::string text_of(Colour c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x a%d", red_of(c), green_of(c), blue_of(c), alpha_of(c));
    return buf;
}

struct PaletteRow {
    int index;
    Colour light;
    Colour dark;
};

// The palette without an accent preset, as the sRGB values it must come to.
const PaletteRow kExpected[] = {
    {kBg, hex(0xffffff), hex(0x121212)},           {kSurface, hex(0xffffff), hex(0x181818)},
    {kRaised, hex(0xffffff), hex(0x1f1f1f)},       {kSunken, hex(0xf8f8f8), hex(0x242424)},
    {kText, hex(0x0b0b0b), hex(0xf2f2f2)},         {kTextDim, hex(0x585858), hex(0xb4b4b4)},
    {kTextMuted, hex(0x717171), hex(0x8c8c8c)},    {kBorder, hex(0xe3e3e3), hex(0x2b2b2b)},
    {kDivider, hex(0xf0f0f0), hex(0x222222)},      {kBorderStrong, hex(0x949494), hex(0x676767)},
    {kAccent, hex(0x353535), hex(0xbebebe)},       {kAccentHover, hex(0x1f1f1f), hex(0xe1e1e1)},
    {kAccentSoft, hex(0x353535, 26), hex(0xbebebe, 33)},
    {kOnAccent, hex(0xffffff), hex(0x121212)},     {kSuccess, hex(0x00774d), hex(0x55d69f)},
    {kWarning, hex(0x9f6202), hex(0xf2bd68)},      {kDanger, hex(0xc9302d), hex(0xf2716c)},
    {kInfo, hex(0x136d9e), hex(0x7cc4f0)},         {kSolid, hex(0x1d1d1d), hex(0xe8e8e8)},
    {kOnSolid, hex(0xffffff), hex(0x141414)},      {kTrack, hex(0xdcdcdc), hex(0x353535)},
    {kTrackHover, hex(0xd1d1d1), hex(0x404040)},   {kKnob, hex(0xffffff), hex(0xf5f5f5)},
    {kKnobOn, hex(0xffffff), hex(0x141414)},       {kHoverTint, hex(0x0b0b0b, 13), hex(0xf2f2f2, 13)},
    {kPressTint, hex(0x0b0b0b, 19), hex(0xf2f2f2, 19)},
    {kScrim, hex(0x0a0a0c, 82), hex(0x000000, 140)},
    {kFocusRing, hex(0x1f7dcf, 230), hex(0x55adff, 230)},
    {kSeries1, hex(0x2a78d6), hex(0x4892ed)},      {kSeries6, hex(0xe87ba4), hex(0xdd6197)},
    {kHueBlue, hex(0x136d9e), hex(0x7cc4f0)},      {kHueTeal, hex(0x007467), hex(0x37d5c1)},
    {kHueGreen, hex(0x00774d), hex(0x55d69f)},     {kHueAmber, hex(0x9f6202), hex(0xf2bd68)},
    {kHueRose, hex(0xbb2c54), hex(0xf0738f)},      {kHueMagenta, hex(0x943fa2), hex(0xdd8fe9)},
    {kHueViolet, hex(0x6850b9), hex(0xaa9df4)},
};

TEST(Theme, palette_without_preset_matches_table) {
    Theme light = derive_theme(false, 0);
    Theme dark = derive_theme(true, 0);
    EXPECT_EQ(light.palette[kClear], 0u);
    for (const PaletteRow& row : kExpected) {
        EXPECT_EQ(text_of(light.palette[row.index]), text_of(row.light)) << "light index " << row.index;
        EXPECT_EQ(text_of(dark.palette[row.index]), text_of(row.dark)) << "dark index " << row.index;
    }
}

TEST(Theme, presets_fill_accent_entries_from_their_row) {
    Theme light = derive_theme(false, 4);
    Theme dark = derive_theme(true, 4);
    EXPECT_EQ(light.palette[kAccent], hex(0xf3ad20));
    EXPECT_EQ(light.palette[kOnAccent], hex(0x20190d));
    EXPECT_EQ(light.palette[kAccentSoft], hex(0xf3ad20, 41));
    EXPECT_EQ(dark.palette[kAccentSoft], hex(0xf3ad20, 51)); // light accent in both modes
    EXPECT_EQ(dark.palette[kSolid], hex(0xe8a52a));
    EXPECT_EQ(dark.palette[kOnSolid], hex(0x241803));
    EXPECT_EQ(dark.palette[kKnobOn], hex(0xffffff));
    EXPECT_EQ(light.palette[kFocusRing], mix(light.palette[kAccent], light.palette[kBg], 0.45f));
    EXPECT_EQ(dark.palette[kFocusRing], mix(dark.palette[kAccent], dark.palette[kBg], 0.35f));
}

TEST(Theme, chart_ring_starts_nearest_the_accent_hue) {
    struct Case {
        std::uint8_t preset;
        bool dark;
        Colour first;
    };
    const Case cases[] = {
        {1, false, hex(0x6250d6)}, // violet: position 3
        {2, false, hex(0x2a78d6)}, // blue: position 0
        {5, false, hex(0xeb6834)}, // orange light: position 1
        {5, true, hex(0xd17f00)},  // orange dark (#ffad5e) is nearer 80 degrees: position 4
        {0, true, hex(0x4892ed)},
    };
    for (const Case& c : cases) {
        Theme t = derive_theme(c.dark, c.preset);
        EXPECT_EQ(text_of(t.palette[kSeries1]), text_of(c.first)) << int(c.preset) << " dark " << c.dark;
    }
    // The ring keeps its order after the rotation.
    Theme t = derive_theme(false, 1);
    EXPECT_EQ(t.palette[kSeries2], hex(0xeda100));
    EXPECT_EQ(t.palette[kSeries6], hex(0x1baf7a));
}

TEST(Theme, sizes_and_shadows_by_mode) {
    Theme light = derive_theme(false, 0);
    Theme dark = derive_theme(true, 0);
    EXPECT_EQ(light.sizes[kTextMd], 13.0f);
    EXPECT_EQ(dark.sizes[kTitle1], 36.0f);
    EXPECT_FLOAT_EQ(light.shadows[kShadowMd][1].opacity, 0.035f);
    EXPECT_FLOAT_EQ(dark.shadows[kShadowLg][0].opacity, 0.4f);
    EXPECT_EQ(light.density, 1);
    EXPECT_FALSE(light.overrides[0].has_value());
}

TEST(Mix, ends_of_the_range_return_inputs_bit_for_bit) {
    Colour x = hex(0x123456, 77), y = hex(0xfedcba, 200);
    EXPECT_EQ(mix(x, y, 0.0f), x);
    EXPECT_EQ(mix(x, y, 1.0f), y);
    EXPECT_EQ(mix(x, y, -0.5f), x);
    EXPECT_EQ(mix(x, y, 7.0f), y);
    EXPECT_EQ(mix(hex(0xff0000, 0), hex(0x00ff00, 0), 0.5f), 0u);
}

TEST(Mix, premultiplied_towards_transparent_keeps_hue) {
    Colour c = mix(hex(0xff0000), hex(0x000000, 0), 0.5f);
    EXPECT_EQ(text_of(c), text_of(hex(0xff0000, 128)));
}

TEST(EnsureContrast, moves_lightness_only_as_needed) {
    Colour black = hex(0x000000), white = hex(0xffffff);
    EXPECT_EQ(ensure_contrast(black, white, 4.5f), black); // already enough
    Colour grey = hex(0x999999);
    Colour on_white = ensure_contrast(grey, white, 4.5f);
    EXPECT_LT(red_of(on_white), red_of(grey));
    Colour on_black = ensure_contrast(hex(0x333333), black, 4.5f);
    EXPECT_GT(red_of(on_black), 0x33);
    // An unreachable ratio stops after 24 steps of 0.025 lightness.
    Colour capped = ensure_contrast(hex(0x808080), hex(0x808080), 100.0f);
    EXPECT_EQ(capped, from_oklab({to_oklab(hex(0x808080)).l - 0.6f, 0, 0}, 1.0f));
}

TEST(Theme, text_colours_reach_four_and_a_half_to_one_on_every_fill) {
    for (bool dark : {false, true}) {
        const Theme t = derive_theme(dark, 0);
        for (int text : {kText, kTextDim, kTextMuted})
            for (int fill : {kBg, kSurface, kRaised, kSunken})
                EXPECT_GE(contrast_ratio(t.palette[text], t.palette[fill]), 4.5f)
                    << (dark ? "dark" : "light") << " text " << text << " on " << fill;
    }
    EXPECT_NEAR(contrast_ratio(hex(0xffffff), hex(0x000000)), 21.0f, 0.01f);
    EXPECT_FLOAT_EQ(contrast_ratio(hex(0x767676), hex(0x767676)), 1.0f);
}

} // namespace
} // namespace quorl
