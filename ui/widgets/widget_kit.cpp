#include "ui/widgets/widget_kit.h"

#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/widgets/pad.h"

namespace quorl {
namespace {

constexpr std::uint32_t kFnvBasis = 0x811C9DC5u;
constexpr std::uint32_t kFnvPrime = 0x01000193u;

std::uint8_t resolved_density(const Ctx& ctx, std::uint8_t density) {
    return density == 255 ? ctx.theme.density : density;
}

} // namespace

float side_padding(const Ctx& ctx, const SidePadding& sides, int side, float base, std::uint8_t density) {
    PaddingSpec spec;
    spec.top_sides = sides;
    spec.density = resolved_density(ctx, density);
    return density_padding(spec, base, side);
}

void set_padding(const Ctx& ctx, Node& node, const SidePadding& sides, std::array<float, 4> bases,
                 std::uint8_t density) {
    for (int side = 0; side < 4; ++side)
        node.padding[side] = side_padding(ctx, sides, side, bases[std::size_t(side)], density);
}

Colour indigo_colour(const Ctx& ctx) {
    const auto& p = ctx.theme.palette;
    return mix(p[kHueBlue], p[kHueViolet], 0.5f);
}

Colour tone_colour(const Ctx& ctx, std::uint8_t tone) {
    const auto& p = ctx.theme.palette;
    switch (tone) {
    case kToneBlue: return p[kHueBlue];
    case kToneSuccess: return p[kSuccess];
    case kToneWarning: return p[kWarning];
    case kToneDanger: return p[kDanger];
    case kToneIndigo: return indigo_colour(ctx);
    case kToneTeal: return p[kHueTeal];
    case kToneViolet: return p[kHueViolet];
    case kToneAccent: return p[kAccent];
    default: return p[kTextDim];
    }
}

bool has_accent(const Ctx& ctx) { return ctx.accent_preset != 0; }

Colour accent_text_colour(const Ctx& ctx) {
    return ctx.theme.palette[has_accent(ctx) ? kAccent : kText];
}

Colour scale_alpha(Colour c, float k) {
    float a = std::round(float(alpha_of(c)) * k);
    return with_alpha(c, std::uint8_t(std::clamp(a, 0.0f, 255.0f)));
}

Colour given_colour(const Ctx& ctx, Colour c, Colour fallback) {
    if (is_theme_marker(c)) return resolve_theme_colour(ctx, c);
    return alpha_of(c) != 0 ? c : fallback;
}

float text_size(const Ctx& ctx, SizeIndex index) { return ctx.theme.sizes[index] * ctx.theme.text_scale; }

std::int32_t text_node(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                       bool wrap, float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, wrap);
    ctx.nodes[node].line_height = line_height;
    return node;
}

std::int32_t icon_node(Ctx& ctx, std::string_view glyph, float size, Colour colour) {
    std::int32_t node = text_node(ctx, glyph, kFontIcons, size, colour, false, 1.0f);
    ctx.nodes[node].align_self = Align::Center;
    return node;
}

std::uint32_t salted_hash(std::uint32_t salt, std::string_view bytes) {
    std::uint32_t h = kFnvBasis ^ salt;
    for (char c : bytes) h = (h ^ std::uint8_t(c)) * kFnvPrime;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

std::uint32_t salted_hash(std::uint32_t salt, std::initializer_list<std::uint32_t> values) {
    std::uint32_t h = kFnvBasis ^ salt;
    for (std::uint32_t v : values)
        for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((v >> shift) & 0xFFu)) * kFnvPrime;
    h = finalise_hash(h);
    return h == 0 ? 1 : h;
}

void approach(Ctx& ctx, float& value, float target, float time_constant) {
    fade_toward(ctx, value, target, time_constant);
}

void hand_cursor_if(Ctx& ctx, bool hovered) {
    if (hovered) set_cursor(ctx, kCursorHand);
}

} // namespace quorl
