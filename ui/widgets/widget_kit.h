// Shared steps of the ready-made widgets: the options' side overrides and
// density padding, the named theme colours the widgets speak of, text nodes
// with their look, and the id hashing of widgets without a label.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace quorl {

// Top, right, bottom, left; an empty side is not given.
using SidePadding = std::array<std::optional<float>, 4>;

// The side's explicit value, else base scaled by the density (255: the
// theme's) to the nearest half unit.
float side_padding(const Ctx& ctx, const SidePadding& sides, int side, float base, std::uint8_t density);
// Writes all four sides of a node from per-side bases.
void set_padding(const Ctx& ctx, Node& node, const SidePadding& sides, std::array<float, 4> bases,
                 std::uint8_t density);

// Colour tones shared by badges, alerts and progress bars: Neutral 0, Blue 1,
// Success 2, Warning 3, Danger 4, Indigo 5, Teal 6, Violet 7, Accent 8.
enum Tone : std::uint8_t {
    kToneNeutral = 0, kToneBlue, kToneSuccess, kToneWarning, kToneDanger, kToneIndigo, kToneTeal,
    kToneViolet, kToneAccent,
};
// The tone's colour; Neutral is the secondary text colour, an unknown tone too.
Colour tone_colour(const Ctx& ctx, std::uint8_t tone);
Colour indigo_colour(const Ctx& ctx);
bool has_accent(const Ctx& ctx);
// Accent-coloured text where the theme has an accent, else the text colour.
Colour accent_text_colour(const Ctx& ctx);
// The colour with its alpha multiplied by k, rounded and clamped.
Colour scale_alpha(Colour c, float k);
// A colour given by a caller: a marker resolves, a visible colour stays,
// anything else becomes the fallback.
Colour given_colour(const Ctx& ctx, Colour c, Colour fallback);

// The theme's text size of the index times its text scale.
float text_size(const Ctx& ctx, SizeIndex index);

// A text node with its font, size, colour, wrapping and line height.
std::int32_t text_node(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                       bool wrap, float line_height);
// An icon glyph, line height 1, centred on the parent's cross axis.
std::int32_t icon_node(Ctx& ctx, std::string_view glyph, float size, Colour colour);

// FNV-1a over bytes from the offset basis XOR salt, finalised; never 0.
std::uint32_t salted_hash(std::uint32_t salt, std::string_view bytes);
// The same over the four little-endian bytes of each value.
std::uint32_t salted_hash(std::uint32_t salt, std::initializer_list<std::uint32_t> values);

// A hover or focus fade kept per widget, 0..1.
struct HoverFade {
    float value = 0;
};

// The exponential approach of hover and focus values (time constant 0.14 s).
void approach(Ctx& ctx, float& value, float target, float time_constant = 0.14f);

// Pointing hand over a hovered widget.
void hand_cursor_if(Ctx& ctx, bool hovered);

} // namespace quorl
