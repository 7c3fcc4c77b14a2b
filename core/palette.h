#pragma once
// The terminal palettes of the three themes: their built-in colours, the
// user's per-theme overrides from config.toml, the #rrggbb colour texts of the
// settings, and the colour of one terminal cell against a palette.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.h"

namespace core {

// 0x00RRGGBB: red in bits 16-23, blue in bits 0-7, the top byte zero.
using TermColour = std::uint32_t;

struct TerminalPalette {
    TermColour background;
    TermColour foreground;
    TermColour cursor;
    TermColour selection;
    TermColour ui_background;
    TermColour header_background;  // band behind each panel's header
    TermColour ui_foreground;
    TermColour border;
    TermColour accent;
    TermColour on_accent;  // text drawn on the accent colour
    TermColour muted;      // secondary text
    TermColour green;      // status dot
    // Black, red, green, yellow, blue, magenta, cyan, white, then the bright ones.
    std::array<TermColour, 16> ansi;
    // Snap programs' exact colours to the nearest colour of the palette.
    bool theme_colors = false;
};

enum ThemeIndex : int { kThemeLight = 0, kThemeDark = 1, kThemeFriendly = 2 };
using PaletteSet = std::array<TerminalPalette, 3>;  // by ThemeIndex

// The built-in palettes, before any override.
const PaletteSet& builtin_palettes();

// "dark" 1, "friendly" 2 (ASCII case ignored), anything else 0.
int theme_index(std::string_view name);

// Surrounding whitespace and every leading '#' removed, the rest one or more
// hex digits below 0x1000000: "#ff8800", "##ff8800" and "#00ff8800" all give
// 0xff8800; "#fff" gives 0x000fff (short forms are not expanded).
std::optional<TermColour> parse_hex_colour(std::string_view text);

// Replaces each colour whose override text parses; the rest stay.
void apply_theme_overrides(TerminalPalette& palette, const ThemeOverrides& overrides);

// The built-in palettes with the Settings' overrides and theme_colors flag.
PaletteSet build_palettes(const Settings& settings);

// A terminal cell colour: the low byte is the kind (0 default foreground,
// 1 default background, 2 ANSI colour in bits 8-11, 3 exact colour
// 0x00RRGGBB in bits 32-63).
using CellColour = std::uint64_t;

// The colour to paint; runs for every cell and allocates nothing.
TermColour resolve_colour(const TerminalPalette& palette, CellColour colour);

}  // namespace core
