/*
 * Builds the pane and monospace fonts for a zoom step and swaps them in and out of PaneFonts.
 * rebuild_pane_fonts takes the base cell from a pair built at factor 1.0, then hands over to
 * apply_pane_zoom, which gets the wanted pair from the cache or has build_pair make one to suit
 * the scaled base cell. The cache is keyed by step alone, so a new DPI scale or new settings must
 * go through rebuild_pane_fonts.
 */
#include "app/panes/zoom.h"

#include <algorithm>
#include <utility>

#include "app/panes/termpaint.h"
#include "core/fatal.h"
#include "render/builtin.h"
#include "render/ttf.h"

namespace app {

namespace {

constexpr float base_font_px = 14;
constexpr std::array<float, 5> letter_spacings = {0, 0.5f, 1, 1.5f, 2};
// A zoomed cell may exceed the zoomed base cell by rounding alone.
constexpr float cell_slack = 0.01f;
// Shrinking steps of a font that outgrows its cell: 0.98, 0.96, ... 0.68.
constexpr float shrink_step = 0.02f;
constexpr int max_shrink_steps = 16;

// With a base cell 8 wide and a factor of 0.67 the limit is 5.37, so a width of 5 fits and 6 does
// not.
bool cell_fits(const render::SizedFont& font, const PaneFonts& fonts, float factor) {
    return static_cast<float>(font.cell_width) <= static_cast<float>(fonts.base_cell_width) * factor + cell_slack &&
           static_cast<float>(font.line_height) <= static_cast<float>(fonts.base_cell_height) * factor + cell_slack;
}

FontPair build_pair(const FontBuilders& build, const PaneFonts& fonts, float dpi_scale, std::uint8_t step) {
    const float factor = zoom_factor(step);
    const float scale = factor * dpi_scale;
    render::SizedFont pane = build.pane(scale);
    float final_scale = scale;
    // Each try scales from the first size, not from the last try, and the font of the final try is
    // kept even if it still does not fit.
    for (int k = 1; k <= max_shrink_steps && !cell_fits(pane, fonts, factor); ++k) {
        final_scale = scale * (1.0f - shrink_step * static_cast<float>(k));
        pane = build.pane(final_scale);
    }
    // The monospace font takes the shrunken scale too, so both fonts of a pair stay in proportion.
    return {std::make_unique<render::SizedFont>(std::move(pane)),
            std::make_unique<render::SizedFont>(build.mono(final_scale))};
}

}  // namespace

float zoom_factor(std::uint8_t step) { return zoom_factors[std::min<std::size_t>(step, zoom_factors.size() - 1)]; }

std::uint8_t font_step(std::uint8_t canvas_step) { return std::clamp(canvas_step, min_font_step, max_font_step); }

render::SizedFont monospace_font(const SettingChoices& choices, float scale) {
    const std::size_t size_choice = std::min<std::size_t>(choices[1], ui_size_percent.size() - 1);
    const std::size_t spacing_choice = std::min<std::size_t>(choices[3], letter_spacings.size() - 1);
    std::optional<render::Face> face = render::parse_face_static(render::builtin::jetbrainsmono_regular_ttf());
    if (!face) core::fatal("the built-in font JetBrains Mono is damaged");
    const float size = ui_size_percent[size_choice] * base_font_px / 100 * scale;
    const float upem = static_cast<float>(face->units_per_em);
    // Measured before the face is moved into the font below; 0 units per em gives 0 instead of a
    // division by zero.
    const float advance =
        upem > 0 ? static_cast<float>(render::advance_units(*face, render::glyph_id(*face, 'M'))) * size / upem : 0;
    render::SizedFont font = render::build_sized_font(std::move(*face), size);
    const float spacing = letter_spacings[spacing_choice] * scale;
    // An advance of 8.4 px with 0.5 px of spacing gives a cell of 9 px.
    font.cell_width = render::round_to_i32(advance + spacing);
    font.letter_spacing = spacing;
    return font;
}

FontBuilders font_builders(const SettingChoices& choices) {
    return {[choices](float scale) { return terminal_font(choices, scale); },
            [choices](float scale) { return monospace_font(choices, scale); }};
}

void rebuild_pane_fonts(PaneFonts& fonts, const FontBuilders& build, float dpi_scale, std::uint8_t canvas_step) {
    fonts.current = {std::make_unique<render::SizedFont>(build.pane(dpi_scale)),
                     std::make_unique<render::SizedFont>(build.mono(dpi_scale))};
    fonts.base_cell_width = fonts.current.pane->cell_width;
    fonts.base_cell_height = fonts.current.pane->line_height;
    fonts.cache.clear();
    // The pair just built belongs to the default step; apply_pane_zoom caches it under this number
    // when the canvas needs another step.
    fonts.step = default_zoom_step;
    apply_pane_zoom(fonts, build, dpi_scale, canvas_step);
}

void apply_pane_zoom(PaneFonts& fonts, const FontBuilders& build, float dpi_scale, std::uint8_t canvas_step) {
    if (!fonts.current.pane || !fonts.current.mono) {
        rebuild_pane_fonts(fonts, build, dpi_scale, canvas_step);  // nothing built yet
        return;
    }
    const std::uint8_t step = font_step(canvas_step);
    if (step == fonts.step) return;
    FontPair pair;
    if (auto cached = fonts.cache.find(step); cached != fonts.cache.end()) {
        pair = std::move(cached->second);
        fonts.cache.erase(cached);
    } else {
        pair = build_pair(build, fonts, dpi_scale, step);
    }
    FontPair old = std::exchange(fonts.current, std::move(pair));
    // fonts.step still names the outgoing pair here, so it may change only afterwards.
    fonts.cache[fonts.step] = std::move(old);
    fonts.step = step;
}

}  // namespace app
