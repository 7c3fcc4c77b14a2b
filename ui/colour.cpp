#include "ui/colour.h"

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

float decode_channel(std::uint8_t c) {
    float x = float(c) / 255.0f;
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float encode_channel(float y) {
    if (!(y >= 0.0f)) return 0.0f; // negative or not a number
    if (y > 1.0f) y = 1.0f;
    return y <= 0.0031308f ? 12.92f * y : 1.055f * std::pow(y, 1.0f / 2.4f) - 0.055f;
}

std::uint8_t channel_byte(float v) {
    return std::uint8_t(std::clamp(255.0f * v + 0.5f, 0.0f, 255.0f));
}

float luminance(Colour c) {
    return 0.2126f * decode_channel(red_of(c)) + 0.7152f * decode_channel(green_of(c)) +
           0.0722f * decode_channel(blue_of(c));
}

} // namespace

OkLab to_oklab(Colour c) {
    float r = decode_channel(red_of(c));
    float g = decode_channel(green_of(c));
    float b = decode_channel(blue_of(c));
    float l = std::cbrt(0.4122214695f * r + 0.5363325373f * g + 0.0514459933f * b);
    float m = std::cbrt(0.2119034958f * r + 0.6806995506f * g + 0.1073969535f * b);
    float s = std::cbrt(0.0883024592f * r + 0.2817188391f * g + 0.6299787017f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Colour from_oklab(OkLab lab, float alpha) {
    float l = lab.l + 0.3963377774f * lab.a + 0.2158037573f * lab.b;
    float m = lab.l - 0.1055613458f * lab.a - 0.0638541728f * lab.b;
    float s = lab.l - 0.0894841775f * lab.a - 1.2914855480f * lab.b;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    float r = 4.0767416613f * l - 3.3077115904f * m + 0.2309699287f * s;
    float g = -1.2684380041f * l + 2.6097574007f * m - 0.3413193963f * s;
    float b = -0.0041960865f * l - 0.7034186145f * m + 1.7076147009f * s;
    float a = std::clamp(alpha, 0.0f, 1.0f);
    return rgba(channel_byte(encode_channel(r)), channel_byte(encode_channel(g)),
                channel_byte(encode_channel(b)), channel_byte(a));
}

OkLab oklch(float l, float chroma, float hue_degrees) {
    float h = hue_degrees * 3.14159265358979f / 180.0f;
    return {l, chroma * std::cos(h), chroma * std::sin(h)};
}

Colour mix(Colour from, Colour to, float t) {
    if (!(t > 0.0f)) return from;
    if (t >= 1.0f) return to;
    float af = float(alpha_of(from)) / 255.0f;
    float at = float(alpha_of(to)) / 255.0f;
    float a = af + (at - af) * t;
    if (a <= 0.0001f) return 0;
    OkLab f = to_oklab(from);
    OkLab g = to_oklab(to);
    float wf = af * (1.0f - t);
    float wt = at * t;
    OkLab r{(g.l * wt + f.l * wf) / a, (g.a * wt + f.a * wf) / a, (g.b * wt + f.b * wf) / a};
    return from_oklab(r, a);
}

float contrast_ratio(Colour a, Colour b) {
    float ya = luminance(a), yb = luminance(b);
    return (std::max(ya, yb) + 0.05f) / (std::min(ya, yb) + 0.05f);
}

Colour ensure_contrast(Colour fg, Colour bg, float min_ratio) {
    constexpr int kMaxAdjustments = 24;
    float ybg = luminance(bg);
    float step = ybg > 0.18f ? -0.025f : 0.025f;
    OkLab lab = to_oklab(fg);
    Colour current = fg;
    for (int i = 0; i < kMaxAdjustments; ++i) {
        float yfg = luminance(current);
        float ratio = (std::max(yfg, ybg) + 0.05f) / (std::min(yfg, ybg) + 0.05f);
        if (ratio >= min_ratio) return current;
        lab.l = std::clamp(lab.l + step, 0.0f, 1.0f);
        lab.a *= 0.97f;
        lab.b *= 0.97f;
        current = from_oklab(lab, float(alpha_of(current)) / 255.0f);
    }
    return current;
}

} // namespace quorl
