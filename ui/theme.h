// The theme of a frame context: a palette of 42 colours, sizes, shadow levels
// and scales, derived from a dark flag and an accent preset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ui/colour.h"

namespace quorl {

// Palette indices; 1..34 can be written as theme colour markers.
enum PaletteIndex : std::uint8_t {
    kClear, kBg, kSurface, kRaised, kSunken, kText, kTextDim, kTextMuted, kBorder, kDivider,
    kBorderStrong, kAccent, kAccentHover, kAccentSoft, kOnAccent, kSuccess, kWarning, kDanger,
    kInfo, kSolid, kOnSolid, kTrack, kTrackHover, kKnob, kKnobOn, kHoverTint, kPressTint, kScrim,
    kFocusRing, kSeries1, kSeries2, kSeries3, kSeries4, kSeries5, kSeries6, kHueBlue, kHueTeal,
    kHueGreen, kHueAmber, kHueRose, kHueMagenta, kHueViolet,
};
constexpr int kPaletteSize = 42;
constexpr int kAccentPresets = 8; // 0 = no accent, 1..7 the presets

enum SizeIndex : std::uint8_t {
    kRadiusSm, kRadiusMd, kRadiusLg, kHeightSm, kHeightMd, kHeightLg, kTextXs, kTextSm, kTextMd,
    kTextLg, kTitle1, kTitle2, kTitle3, kTitle4,
};
constexpr int kSizeCount = 14;

struct ShadowLayer {
    float offset_y = 0;
    float blur = 0;
    float spread = 0;
    float opacity = 0; // of black; 0 or less is not drawn
};
// Two layers per level; the second is drawn first.
using ShadowLevel = std::array<ShadowLayer, 2>;
enum ShadowIndex : std::uint8_t { kShadowSm, kShadowMd, kShadowLg };

constexpr int kStyleOverrideSlots = 628;

struct Theme {
    // Per-metric overrides of the widgets' density values; none is set here.
    std::array<std::optional<float>, kStyleOverrideSlots> overrides{};
    std::array<Colour, kPaletteSize> palette{};
    std::array<float, kSizeCount> sizes{};
    std::array<ShadowLevel, 3> shadows{};
    float motion_scale = 1.0f; // stretches every duration; 0 or less: no animation
    float text_scale = 1.0f;   // the theme's own text-size factor; the window scale is ctx.ui_scale
    std::optional<Colour> panel_outline;
    std::uint8_t density = 1; // 0 compact, 1 normal, 2 comfortable
};

// accent_preset must be 0..7.
Theme derive_theme(bool dark, std::uint8_t accent_preset);

// The theme used as a dark-mode fade target: derived anew, but keeping the
// radii, the small shadow and both scales of the theme on screen.
Theme theme_for_mode_change(const Theme& current, bool dark, std::uint8_t accent_preset);

// The duration of the cross-fade between modes, before the motion scale.
constexpr float kThemeFadeSeconds = 0.32f;

} // namespace quorl
