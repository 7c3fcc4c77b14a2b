/*
 * Builds the colour palettes of the themes and turns a terminal cell's colour into RGB with one of
 * them. build_palettes copies the built-in set, lays each theme's overrides over its copy and
 * gives all of them the same theme_colors flag. resolve_colour later reads that flag to choose
 * between a cell's exact colour and the nearest one in the palette. Colours are 0xRRGGBB
 * throughout.
 */
#include "core/palette.h"

#include "core/text.h"

namespace core {

namespace {

// The twelve named colours of a palette, in the order of kThemeColourKeys.
std::array<TermColour*, 12> named_colours(TerminalPalette& p) {
    // The pointers lead into the caller's palette, so writing through them changes it.
    // apply_theme_overrides pairs them with overrides by index, so this order must not drift.
    return {&p.background, &p.foreground, &p.cursor, &p.selection, &p.ui_background, &p.header_background,
            &p.ui_foreground, &p.border, &p.accent, &p.on_accent, &p.muted, &p.green};
}

constexpr TerminalPalette kLight = {
    0xfafafa, 0x404040, 0x737b59, 0xdadada, 0xfafafa, 0xf0f0f0, 0x121212, 0xdcdcdc, 0x737b59, 0xffffff, 0x60636a, 0x047857,
    {0x404040, 0xb3261e, 0x047857, 0x8a6a00, 0x2b5db0, 0x8f3f8f, 0x0e7490, 0x8a8d94,
     0x60636a, 0xd1453b, 0x0a9a6b, 0xa67c00, 0x3b73d1, 0xa855a8, 0x1593b0, 0xb0b0b0},
    false};

constexpr TerminalPalette kDark = {
    0x121212, 0xe8e8e8, 0xa3ac84, 0x3d4034, 0x121212, 0x1a1a1a, 0xf0f0f0, 0x2e2e2e, 0xa3ac84, 0x121212, 0x9b9b9b, 0x34d399,
    {0x2e2e2e, 0xe5736b, 0x8fbf7f, 0xe0c070, 0x7aa2d6, 0xc492c4, 0x6fb8b0, 0xd0d0d0,
     0x6b6b6b, 0xf08a82, 0xa3ac84, 0xefd58a, 0x93b7e6, 0xd8a9d8, 0x8fcfc7, 0xf0f0f0},
    false};

constexpr TerminalPalette kFriendly = {
    0x262624, 0xe8e6dc, 0xd97757, 0x4a4944, 0x262624, 0x30302e, 0xfaf9f5, 0x3d3d3a, 0xd97757, 0x1f1e1d, 0xb0aea5, 0x3fd29a,
    {0x2b2c2d, 0xee8078, 0x9bcb8b, 0xe8c978, 0x86addf, 0xcf9fcf, 0x78c4bb, 0xdcdcd8,
     0x8e8f90, 0xf79990, 0xb6bf98, 0xf2dc96, 0xa2c2ee, 0xdeb4de, 0x98d6ce, 0xf4f4f0},
    false};

// 2·dR² + 4·dG² + 3·dB² over the 8-bit channels.
std::uint32_t colour_distance(TermColour a, TermColour b) {
    // The largest result is 9 * 255² = 585225, which fits an int. No root is taken, as distances
    // are only compared with each other.
    auto channel = [](TermColour c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int dr = channel(a, 16) - channel(b, 16);
    int dg = channel(a, 8) - channel(b, 8);
    int db = channel(a, 0) - channel(b, 0);
    return static_cast<std::uint32_t>(2 * dr * dr + 4 * dg * dg + 3 * db * db);
}

}  // namespace

const PaletteSet& builtin_palettes() {
    // The order must agree with kThemeLight, kThemeDark and kThemeFriendly, by which
    // build_palettes indexes the set.
    static const PaletteSet palettes = {kLight, kDark, kFriendly};
    return palettes;
}

int theme_index(std::string_view name) {
    if (ascii_iequals(name, "dark")) return kThemeDark;
    if (ascii_iequals(name, "friendly")) return kThemeFriendly;
    // An unknown or empty name means the light theme.
    return kThemeLight;
}

std::optional<TermColour> parse_hex_colour(std::string_view text) {
    text = trim(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f')
            digit = ascii_lower(c) - 'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
        // Tested after each digit, so the value cannot overflow: at most 0xFFFFFF goes into a
        // step, and 16 times that plus 15 still fits 32 bits. Leading zeros are accepted, and
        // short texts are not widened: "fff" is 0x000FFF.
        if (value >= 0x1000000) return std::nullopt;
    }
    return value;
}

void apply_theme_overrides(TerminalPalette& palette, const ThemeOverrides& overrides) {
    auto colours = named_colours(palette);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // An absent override, or one that does not parse, leaves the colour already in the
        // palette.
        if (!overrides.colours[i]) continue;
        if (auto colour = parse_hex_colour(*overrides.colours[i])) *colours[i] = *colour;
    }
    for (std::size_t i = 0; i < palette.ansi.size() && i < overrides.ansi.size(); ++i)
        if (auto colour = parse_hex_colour(overrides.ansi[i])) palette.ansi[i] = *colour;
}

PaletteSet build_palettes(const Settings& settings) {
    PaletteSet palettes = builtin_palettes();
    apply_theme_overrides(palettes[kThemeLight], settings.light);
    apply_theme_overrides(palettes[kThemeDark], settings.dark);
    apply_theme_overrides(palettes[kThemeFriendly], settings.friendly);
    for (auto& palette : palettes) palette.theme_colors = settings.theme_colors;
    return palettes;
}

TermColour resolve_colour(const TerminalPalette& palette, CellColour colour) {
    // The low byte is the kind. Kind 2 has its index in bits 8 to 11, so 0x0502 is ansi[5]; kind 3
    // has its RGB value in bits 32 to 55.
    switch (colour & 0xFF) {
        case 1: return palette.background;
        case 2: return palette.ansi[(colour >> 8) & 0xF];
        case 3: break;
        default: return palette.foreground;  // kind 0, and any kind the terminal does not make
    }
    auto exact = static_cast<TermColour>((colour >> 32) & 0xFFFFFF);
    if (!palette.theme_colors) return exact;
    TermColour best = palette.background;
    // The background is the first candidate, then the foreground, then the ANSI colours. In the
    // unchanged light palette, black is 9 * 64² = 36864 from the foreground 0x404040 and becomes
    // that.
    std::uint32_t best_distance = colour_distance(exact, best);
    auto consider = [&](TermColour candidate) {
        std::uint32_t distance = colour_distance(exact, candidate);
        if (distance < best_distance) best = candidate, best_distance = distance;  // ties keep the earlier one
    };
    consider(palette.foreground);
    for (TermColour c : palette.ansi) consider(c);
    return best;
}

}  // namespace core
