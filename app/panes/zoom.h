#pragma once
// The terminal fonts of the zoomed project canvas. Panes on a zoomed canvas
// are drawn with fonts built for the zoomed size, not with scaled bitmaps;
// the pairs of fonts built for other zoom steps are kept, so zooming back and
// forth builds each step once until the font settings change.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "app/choices.h"
#include "render/fonts.h"

namespace app {

// The canvas's zoom factor of each zoom step; step 10 is 1.0.
inline constexpr std::array<float, 16> zoom_factors = {0.1f, 0.15f, 0.2f, 0.25f, 0.33f, 0.5f, 0.67f, 0.75f,
                                                       0.8f, 0.9f,  1.0f,  1.1f, 1.25f, 1.5f, 1.75f, 2.0f};
inline constexpr std::uint8_t default_zoom_step = 10;
// Fonts are built only for steps 5..15: below half size a pane's text
// stays at half size.
inline constexpr std::uint8_t min_font_step = 5;
inline constexpr std::uint8_t max_font_step = 15;

// The factor of a canvas zoom step; steps past the table take its last factor.
float zoom_factor(std::uint8_t step);
// The step fonts are built for at a canvas zoom step.
std::uint8_t font_step(std::uint8_t canvas_step);

// The two fonts drawn in panes at one zoom step.
struct FontPair {
    std::unique_ptr<render::SizedFont> pane;  // the terminal grid's font
    std::unique_ptr<render::SizedFont> mono;  // the monospace text of panes
};

struct PaneFonts {
    FontPair current;
    std::uint8_t step = default_zoom_step;  // the step `current` was built for
    std::int32_t base_cell_width = 0;       // the pane font's cell at factor 1.0
    std::int32_t base_cell_height = 0;
    std::unordered_map<std::uint8_t, FontPair> cache;  // pairs swapped out, by step
};

// How the two fonts are built at a scale (zoom factor x DPI scale). The
// settings' builders are font_builders(); tests give their own.
struct FontBuilders {
    std::function<render::SizedFont(float scale)> pane;
    std::function<render::SizedFont(float scale)> mono;
};

// The monospace font of the settings' Size and Letter spacing at a scale:
// the built-in monospace face, its cell the advance of "M" plus the spacing.
render::SizedFont monospace_font(const SettingChoices& choices, float scale);

// terminal_font and monospace_font of these settings.
FontBuilders font_builders(const SettingChoices& choices);

// After a font setting changed: builds both fonts at factor 1.0, takes the
// pane font's cell as the base cell, empties the cache, then applies the
// canvas zoom step.
void rebuild_pane_fonts(PaneFonts& fonts, const FontBuilders& build, float dpi_scale, std::uint8_t canvas_step);

// After the canvas zoom step changed: installs the pair of its font step,
// from the cache or newly built, and caches the pair it replaces. A pane
// font whose cell outgrows the zoomed base cell is built smaller, down to
// about 68 % of the zoomed size, so the zoomed grid keeps its layout.
void apply_pane_zoom(PaneFonts& fonts, const FontBuilders& build, float dpi_scale, std::uint8_t canvas_step);

}  // namespace app
