// Colours of quorl: 32-bit values with red in the low byte and straight alpha
// (A << 24 | B << 16 | G << 8 | R), the OKLab conversions, the library's
// colour mix and a contrast fixer.
#pragma once

#include <cstdint>

namespace quorl {

using Colour = std::uint32_t;

constexpr Colour rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return Colour(r) | Colour(g) << 8 | Colour(b) << 16 | Colour(a) << 24;
}
// #rrggbb as written in tables, opaque.
constexpr Colour hex(std::uint32_t rrggbb, std::uint8_t a = 255) {
    return rgba(std::uint8_t(rrggbb >> 16), std::uint8_t(rrggbb >> 8), std::uint8_t(rrggbb), a);
}
constexpr std::uint8_t red_of(Colour c) { return std::uint8_t(c); }
constexpr std::uint8_t green_of(Colour c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t blue_of(Colour c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t alpha_of(Colour c) { return std::uint8_t(c >> 24); }
constexpr Colour with_alpha(Colour c, std::uint8_t a) { return (c & 0x00FFFFFFu) | Colour(a) << 24; }

// A theme colour marker stands for palette entry n (1..34) of the current
// theme: alpha 0, blue 0x1D, green 0xC5, red n.
constexpr int kLastMarkerIndex = 34;
constexpr Colour theme_marker(std::uint8_t index) { return 0x001DC500u | index; }
constexpr bool is_theme_marker(Colour c) { return (c & 0xFFFFFF00u) == 0x001DC500u && (c & 0xFFu) != 0; }

struct OkLab {
    float l = 0;
    float a = 0;
    float b = 0;
};

OkLab to_oklab(Colour c);                 // alpha is ignored
Colour from_oklab(OkLab lab, float alpha); // clips each channel, alpha clamped to 0..1
// OKLCh (lightness, chroma, hue in degrees) to OKLab.
OkLab oklch(float l, float chroma, float hue_degrees);

// Interpolation in OKLab with premultiplied alpha: t <= 0 gives from, t >= 1
// gives to, bit for bit; a result with (almost) no alpha is 0.
Colour mix(Colour from, Colour to, float t);

// fg, or fg moved in lightness (at most 24 steps) until its contrast ratio
// against bg reaches min_ratio.
Colour ensure_contrast(Colour fg, Colour bg, float min_ratio);
// The contrast ratio of two opaque colours (1 to 21); alpha is ignored.
float contrast_ratio(Colour a, Colour b);

} // namespace quorl
