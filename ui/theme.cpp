#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

struct AccentPreset {
    std::uint32_t light_accent, light_hover, light_on_accent;
    std::uint32_t dark_accent, dark_hover, dark_on_accent;
    std::uint32_t light_solid, light_on_solid, dark_solid, dark_on_solid;
    std::uint8_t soft_alpha_light, soft_alpha_dark;
};

// Indexed by preset - 1.
constexpr AccentPreset kPresets[kAccentPresets - 1] = {
    {0x7747ff, 0x5528ce, 0xffffff, 0xa78bff, 0xc7b7ff, 0x15102b, 0x7747ff, 0xffffff, 0x8a66ff, 0xffffff, 33, 56},
    {0x0562ef, 0x074db7, 0xffffff, 0x6ba3ff, 0xa4c7ff, 0x0b1526, 0x0562ef, 0xffffff, 0x3b82f6, 0xffffff, 31, 56},
    {0x00864b, 0x006c36, 0xffffff, 0x53dca6, 0x93efd0, 0x102016, 0x00864b, 0xffffff, 0x1fae78, 0xffffff, 33, 51},
    {0xf3ad20, 0x9c6300, 0x20190d, 0xffcb62, 0xffe0a1, 0x20190d, 0xeda11a, 0x2a1c03, 0xe8a52a, 0x241803, 41, 51},
    {0xc25300, 0xa43d00, 0xffffff, 0xffad5e, 0xffd0a0, 0x17130f, 0xc25300, 0xffffff, 0xef873a, 0xffffff, 33, 51},
    {0xd1403a, 0xb12926, 0xffffff, 0xff9386, 0xffc1ba, 0x21110f, 0xd1403a, 0xffffff, 0xec6a60, 0xffffff, 36, 51},
    {0xd23286, 0xb2186e, 0xffffff, 0xff8bc5, 0xffc0df, 0x250f1b, 0xd23286, 0xffffff, 0xe457a0, 0xffffff, 36, 51},
};

struct RingColour {
    float reference_hue;
    std::uint32_t light, dark;
};
constexpr RingColour kChartRing[6] = {
    {252, 0x2a78d6, 0x4892ed}, {45, 0xeb6834, 0xe8672e}, {165, 0x1baf7a, 0x20ab7a},
    {285, 0x6250d6, 0x8e7fe6}, {80, 0xeda100, 0xd17f00}, {350, 0xe87ba4, 0xdd6197},
};

constexpr float kSizes[kSizeCount] = {10, 14, 18, 30, 36, 44, 11, 12, 13, 15, 36, 28, 22, 17};

Colour grey(float l, float alpha = 1.0f) { return from_oklab({l, 0, 0}, alpha); }
Colour lch(float l, float c, float h, float alpha = 1.0f) { return from_oklab(oklch(l, c, h), alpha); }

// The ring position whose reference hue is nearest to the accent's hue.
int chart_rotation(Colour accent) {
    OkLab lab = to_oklab(accent);
    float hue = std::atan2(lab.b, lab.a) * 180.0f / 3.14159265358979f;
    auto distance = [&](int i) {
        return std::fabs(std::fmod(kChartRing[i].reference_hue - hue + 540.0f, 360.0f) - 180.0f);
    };
    int best = 0;
    float best_distance = std::min(distance(0), 1e9f);
    for (int i = 1; i < 6; ++i) {
        float d = distance(i);
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

std::uint8_t tint_alpha(Colour text, float factor) {
    float v = factor * float(alpha_of(text)) + 0.5f;
    return std::uint8_t(std::clamp(v, 0.0f, 255.0f));
}

} // namespace

Theme derive_theme(bool dark, std::uint8_t accent_preset) {
    Theme t;
    auto& p = t.palette;
    p[kClear] = 0;
    p[kBg] = grey(dark ? 0.18f : 1.0f);
    p[kSurface] = grey(dark ? 0.21f : 1.0f);
    p[kRaised] = grey(dark ? 0.24f : 1.0f);
    p[kSunken] = grey(dark ? 0.26f : 0.978f);
    p[kText] = grey(dark ? 0.96f : 0.15f);
    p[kTextDim] = grey(dark ? 0.77f : 0.46f);
    // Light: 0.55 rather than 0.565, so that muted text on `sunken` reaches 4.5:1.
    p[kTextMuted] = grey(dark ? 0.64f : 0.55f);
    p[kBorder] = grey(dark ? 0.29f : 0.915f);
    p[kDivider] = grey(dark ? 0.25f : 0.955f);
    p[kBorderStrong] = grey(dark ? 0.515f : 0.665f);
    p[kSuccess] = dark ? lch(0.79f, 0.14f, 162) : lch(0.50f, 0.12f, 162);
    p[kWarning] = dark ? lch(0.83f, 0.12f, 78) : lch(0.55f, 0.12f, 68);
    p[kDanger] = dark ? lch(0.70f, 0.16f, 24) : lch(0.55f, 0.19f, 27);
    p[kInfo] = dark ? lch(0.79f, 0.095f, 236) : lch(0.51f, 0.11f, 240);
    p[kTrack] = grey(dark ? 0.33f : 0.895f);
    p[kTrackHover] = grey(dark ? 0.37f : 0.86f);
    p[kKnob] = grey(dark ? 0.97f : 1.0f);
    p[kScrim] = dark ? rgba(0, 0, 0, 140) : hex(0x0a0a0c, 82);

    if (accent_preset == 0 || accent_preset >= kAccentPresets) {
        p[kAccent] = grey(dark ? 0.80f : 0.33f);
        p[kAccentHover] = grey(dark ? 0.91f : 0.24f);
        p[kAccentSoft] = grey(dark ? 0.80f : 0.33f, dark ? 0.13f : 0.1f);
        p[kOnAccent] = p[kBg];
        p[kSolid] = grey(dark ? 0.93f : 0.23f);
        p[kOnSolid] = grey(dark ? 0.19f : 1.0f);
        p[kKnobOn] = grey(dark ? 0.19f : 1.0f);
        p[kFocusRing] = lch(dark ? 0.73f : 0.58f, 0.15f, 250, 0.9f);
    } else {
        const AccentPreset& a = kPresets[accent_preset - 1];
        p[kAccent] = hex(dark ? a.dark_accent : a.light_accent);
        p[kAccentHover] = hex(dark ? a.dark_hover : a.light_hover);
        p[kAccentSoft] = hex(a.light_accent, dark ? a.soft_alpha_dark : a.soft_alpha_light);
        p[kOnAccent] = hex(dark ? a.dark_on_accent : a.light_on_accent);
        p[kSolid] = hex(dark ? a.dark_solid : a.light_solid);
        p[kOnSolid] = hex(dark ? a.dark_on_solid : a.light_on_solid);
        p[kKnobOn] = hex(0xffffff);
        p[kFocusRing] = mix(p[kAccent], p[kBg], dark ? 0.35f : 0.45f);
    }

    int rotation = accent_preset == 0 || accent_preset >= kAccentPresets ? 0 : chart_rotation(p[kAccent]);
    for (int k = 0; k < 6; ++k) {
        const RingColour& ring = kChartRing[(rotation + k) % 6];
        p[kSeries1 + k] = hex(dark ? ring.dark : ring.light);
    }

    p[kHoverTint] = with_alpha(p[kText], tint_alpha(p[kText], 0.05f));
    p[kPressTint] = with_alpha(p[kText], tint_alpha(p[kText], 0.075f));
    p[kHueBlue] = p[kInfo];
    p[kHueTeal] = dark ? lch(0.79f, 0.13f, 182) : lch(0.50f, 0.095f, 182);
    p[kHueGreen] = p[kSuccess];
    p[kHueAmber] = p[kWarning];
    p[kHueRose] = dark ? lch(0.71f, 0.155f, 8) : lch(0.53f, 0.18f, 10);
    p[kHueMagenta] = dark ? lch(0.76f, 0.15f, 322) : lch(0.52f, 0.17f, 322);
    p[kHueViolet] = dark ? lch(0.74f, 0.125f, 290) : lch(0.51f, 0.16f, 290);

    for (int i = 0; i < kSizeCount; ++i) t.sizes[i] = kSizes[i];
    if (dark) {
        t.shadows[kShadowSm] = {{{1, 2, 0, 0.18f}, {0, 0, 0, 0}}};
        t.shadows[kShadowMd] = {{{8, 22, 0, 0.22f}, {0, 0, 0, 0}}};
        t.shadows[kShadowLg] = {{{14, 36, -4, 0.4f}, {1, 3, 0, 0.24f}}};
    } else {
        t.shadows[kShadowSm] = {{{1, 2, 0, 0.035f}, {0, 0, 0, 0}}};
        t.shadows[kShadowMd] = {{{6, 18, 0, 0.065f}, {1, 3, 0, 0.035f}}};
        t.shadows[kShadowLg] = {{{12, 32, -4, 0.12f}, {1, 3, 0, 0.06f}}};
    }
    return t;
}

Theme theme_for_mode_change(const Theme& current, bool dark, std::uint8_t accent_preset) {
    Theme t = derive_theme(dark, accent_preset);
    t.sizes[kRadiusSm] = current.sizes[kRadiusSm];
    t.sizes[kRadiusMd] = current.sizes[kRadiusMd];
    t.sizes[kRadiusLg] = current.sizes[kRadiusLg];
    t.shadows[kShadowSm] = current.shadows[kShadowSm];
    t.motion_scale = current.motion_scale;
    t.text_scale = current.text_scale;
    return t;
}

} // namespace quorl
