/*
 * Lays the chosen accent over a theme's colours; both palette functions go through with_accent,
 * which returns the palette as it came when the choice has no fixed colour.
 */
#include "app/accent.h"

#include <algorithm>

#include "app/app.h"
#include "app/mainwindow.h"

namespace app {

namespace {

core::TerminalPalette with_accent(core::TerminalPalette palette, std::uint64_t choice) {
    if (const std::optional<std::uint32_t> accent = accent_colour(choice)) {
        palette.accent = *accent;
        palette.on_accent = text_on_accent(*accent);
    }
    return palette;
}

}  // namespace

std::optional<std::uint32_t> accent_colour(std::uint64_t choice) {
    // A choice equal to the table's size is already out of range.
    if (choice >= accent_colours.size()) return std::nullopt;
    return accent_colours[choice];
}

core::TerminalPalette shown_palette(const AppSettings& settings) {
    // A theme of -1 reads palette 0, and 7 reads palette 2.
    const std::size_t theme = static_cast<std::size_t>(std::clamp(settings.theme, 0, 2));
    return with_accent(settings.palettes[theme], settings.choices[accent_row]);
}

core::PaletteSet shown_palettes(const AppSettings& settings) {
    core::PaletteSet set = settings.palettes;
    for (core::TerminalPalette& palette : set) palette = with_accent(palette, settings.choices[accent_row]);
    return set;
}

}  // namespace app
