/*
 * Paints one pane's card onto the canvas in layers: frame, header, terminal grid, caret marker,
 * scrollbar, then the pop-ups that lie over the grid, and a fade over everything. The scene lends
 * the fonts, the pane records and the pointer state, and the card gives the rectangles already
 * laid out. Helpers that narrow the canvas's clip save it first and put it back, so the next layer
 * starts from the caller's clip. Colours come from two palettes: the base one for frame and
 * pop-ups, and a copy with the pane's own colours for the terminal.
 */
#include "app/panes/cardpaint.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "app/app.h"
#include "app/fade.h"
#include "app/panes/termpaint.h"
#include "render/paint.h"
#include "term/prompt.h"

namespace app {

namespace {

// These are sizes at scale 1; they go through px with the window's scale before use.
constexpr float card_radius = 10;
constexpr float card_header = 42;
constexpr float header_inset = 12;

// The focused pane's folder list, under the cursor's row or, when it would
// pass the grid's bottom, above it.
void paint_suggestions(const CardScene& scene, render::Canvas& canvas, const PaneCard& card, const FolderSuggestions& list,
                       const Pane& pane, const core::TerminalPalette& base) {
    // The names are drawn in the UI font but placed by the terminal font's cells, so both fonts
    // are needed.
    if (!scene.ui_font || !scene.terminals.pane_fonts.current.pane || list.candidates.empty()) return;
    render::SizedFont& font = *scene.ui_font;
    const std::int32_t cw = scene.terminals.pane_fonts.current.pane->cell_width, ch = scene.terminals.pane_fonts.current.pane->line_height;
    const std::int32_t row_height = font.line_height + 8;
    std::int32_t widest = 0;
    for (const std::string& name : list.candidates) widest = std::max(widest, render::measure_text(font, name));
    const std::int32_t w = widest + 32;
    const auto n = static_cast<std::int32_t>(list.candidates.size());
    // The list lines up with the start of what was typed: with the cursor in column 12 and 4
    // characters typed it starts at column 8. The limit at 0 covers text longer than the cursor's
    // column.
    const std::int32_t column = std::max(0, pane.grid.x - static_cast<std::int32_t>(list.typed_length));
    // A list that would pass the right edge moves left: with cells 8 wide, column 70, text 640
    // wide and a list of 200, it starts at 440 instead of 560. If the list is wider than the text,
    // the outer max keeps it at the left edge.
    const std::int32_t x = std::max(card.text.x, card.text.x + std::min(cw * column, card.text.w - w));
    const std::int32_t row = pane.grid.y;
    const std::int32_t height = n * row_height + 8;
    // The 10 is the gap of 2 plus the list's own padding of 8. The same 10 in the position above
    // the row leaves a gap of 2 between the list's bottom and the cursor's row.
    const bool below = card.text.y + (row + 1) * ch + n * row_height + 10 <= card.text.y + card.text.h;
    const std::int32_t y = below ? card.text.y + (row + 1) * ch + 2 : card.text.y + row * ch - n * row_height - 10;
    // The border is a full box in the border colour with a second one, one pixel smaller on each
    // side, laid over it.
    render::fill_rounded_rect(canvas, {x, y, w, height}, 10, base.border, 255);
    render::fill_rounded_rect(canvas, {x + 1, y + 1, std::max(0, w - 2), std::max(0, height - 2)}, 9, base.ui_background,
                              255);
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t top = y + 4 + k * row_height;
        const bool selected = static_cast<std::size_t>(k) == list.selected;
        if (selected) render::fill_rounded_rect(canvas, {x + 4, top, std::max(0, w - 8), row_height}, 6, base.accent, 255);
        render::draw_text(canvas, font, list.candidates[static_cast<std::size_t>(k)], x + 16,
                          top + (row_height - font.line_height) / 2, selected ? base.on_accent : base.ui_foreground, 0);
    }
}

// Each channel (a * weight_a + b * weight_b) / (weight_a + weight_b).
std::uint32_t mix_channels(std::uint32_t a, std::uint32_t b, std::uint32_t weight_a, std::uint32_t weight_b) {
    // The top byte is dropped and comes out as 0. The weights must not add up to 0, as their sum
    // is the divisor. Mixing a channel of 0 with one of 255 at weights 14 and 3 gives 765 / 17 =
    // 45.
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const std::uint32_t mixed =
            (((a >> shift) & 0xFF) * weight_a + ((b >> shift) & 0xFF) * weight_b) / (weight_a + weight_b);
        out |= mixed << shift;
    }
    return out;
}

// The marker at the start of the line being typed at a shell's prompt (the
// prompt integration leaves its first columns blank for it): dots that move
// while the pane has the keyboard and was stirred lately, and stand still
// otherwise.
void paint_caret_marker(const CardScene& scene, render::Canvas& canvas, const PaneCard& card, const Pane& pane,
                        const core::TerminalPalette& palette, std::uint32_t highlight, bool focused) {
    const render::SizedFont* font = scene.terminals.pane_fonts.current.pane.get();
    if (!font || pane.grid.alt_screen() || !term::at_prompt_line(pane.grid)) return;
    const std::int32_t cw = font->cell_width, ch = font->line_height;
    // The mark's row counts from the start of the scrollback, so the scrollback's length is taken
    // off. With 100 lines of it, a mark in row 103 is on screen row 3, and on row 5 when scrolled
    // back by 2. Doubles let the result go below 0 for a mark above the view, where unsigned sizes
    // would wrap.
    const double rows_up =
        static_cast<double>(pane.grid.mark.row) + pane.scroll - static_cast<double>(pane.grid.scrollback.size());
    const core::Rect marker{card.text.x + cw * pane.grid.mark.col,
                      card.text.y + static_cast<std::int32_t>(std::lround(rows_up * ch)), 2 * cw, ch};
    // A marker wholly above or below the text area is left out.
    if (marker.y + marker.h <= card.text.y || marker.y >= card.text.y + card.text.h) return;
    const auto now = std::chrono::steady_clock::now();
    const bool running = focused && scene.window.focused && pane.scroll == 0 && now - scene.screen.caret_stirred < caret_rest;
    // A clock fixed at 0 draws the same picture each time, which is what makes the dots stand
    // still.
    const double clock = running ? std::chrono::duration<double>(now - scene.window.started).count() : 0;
    // Unfocused, the marker fades towards the background.
    const float unfocus = 1 - tween_value(pane.focus_tween);
    // The fade stops at six tenths: fully unfocused gives 0.6 * 255 = 153 parts background to 102
    // parts highlight, so the marker stays visible. The two weights add up to 255, so the mix
    // cannot divide by 0.
    const auto towards = static_cast<std::uint32_t>(std::clamp(unfocus * 0.6f, 0.0f, 1.0f) * 255);
    const std::uint32_t colour = mix_channels(highlight, palette.background, 255 - towards, towards);
    render::draw_activity_dots(canvas, {marker.x, marker.y, marker.w, marker.h}, clock, colour, palette.background);
    // The first moving marker since the record was last empty is kept; one that stands still is
    // not recorded.
    if (running && !scene.screen.caret_marker) scene.screen.caret_marker = marker;
}


// The find bar's box at the top-right corner of the grid it searches: the
// query (or "Search"), its caret, and the count on the right.
void paint_find_bar(const CardScene& scene, render::Canvas& canvas, const PaneCard& card, const FindBar& bar,
                    const core::TerminalPalette& base) {
    if (!scene.ui_font || card.text.w < 1 || card.text.h < 1) return;
    render::SizedFont& font = *scene.ui_font;
    const float s = scene.window.scale;
    const std::int32_t pad = px(header_inset, s);
    // The bar is 320 wide at scale 1 but gives way to a narrower text area, so its left edge does
    // not pass the grid's.
    const std::int32_t bw = std::min(px(320, s), card.text.w);
    const std::int32_t bh = px(32, s) + 2;
    const std::int32_t x = card.text.x + card.text.w - bw, y = card.text.y;
    render::draw_card(canvas, {x, y, bw, bh}, px(card_radius, s), mix_channels(base.border, base.ui_foreground, 14, 3),
                      base.ui_background);
    const std::int32_t text_y = y + (bh - font.line_height) / 2;
    const std::string count = find_count_label(bar);
    const std::int32_t count_width = count.empty() ? 0 : render::measure_text(font, count);
    // The count is placed from the right edge inwards, and the query's clip below ends one pad
    // before it. With no count its width is 0 and the query gets that room.
    const std::int32_t count_x = x + bw - pad - 1 - count_width;
    if (!count.empty()) render::draw_text(canvas, font, count, count_x, text_y, base.muted, 0);
    core::Rect saved = canvas.clip;
    // A long query is cut off here instead of running under the count. The max keeps the width
    // from going negative in a very narrow bar.
    canvas.clip = render::clip_rect(canvas, {x + pad + 1, y, std::max(0, count_x - pad - (x + pad + 1)), bh});
    if (canvas.clip.w > 0 && canvas.clip.h > 0) {
        if (bar.query.empty()) {
            render::draw_text(canvas, font, "Search", x + pad + 1, text_y, base.muted, 0);
        } else {
            render::draw_text(canvas, font, bar.query, x + pad + 1, text_y, base.ui_foreground, 0);
        }
        // The caret is a byte offset into the query, held to its length. Its place on screen is
        // the measured width of the text before it, so it follows a proportional font.
        const std::size_t caret = std::min(bar.caret, bar.query.size());
        const std::int32_t caret_x =
            x + pad + 1 + (caret == 0 ? 0 : render::measure_text(font, std::string_view(bar.query).substr(0, caret)));
        render::fill_rect(canvas, {caret_x, text_y, std::max(1, px(1, s)), font.line_height}, base.ui_foreground);
    }
    canvas.clip = saved;
}


// Rows of running text in a coding agent's pane are drawn in the
// proportional UI font when the render setting asks for it ("software"),
// except where the grid must line up: mouse-driven and full-screen
// programs, and a zoomed canvas.
render::SizedFont* prose_font_for(const CardScene& scene, const Pane& pane) {
    const render::SizedFont* grid_font = scene.terminals.pane_fonts.current.pane.get();
    if (!grid_font || !scene.prose_rows || pane.agent == AgentCode::None || pane.grid.alt_screen() ||
        pane.grid.modes.mouse_tracking != term::mouse_tracking::off || scene.terminals.zoom_step != default_zoom_step)
        return nullptr;
    // The font is loaded again only when the grid font's size or ascent has changed, as loading
    // one for each pane and frame would be wasteful. A reload frees the font before it, so the
    // returned pointer is borrowed for the current paint and not to be kept.
    if (!scene.terminals.prose_font || scene.terminals.prose_font_size != grid_font->size || scene.terminals.prose_font_ascent != grid_font->ascent) {
        // At the grid font's ascent, so prose and grid rows share a baseline.
        scene.terminals.prose_font = std::make_unique<render::SizedFont>(render::load_ui_font_at_ascent(grid_font->size, grid_font->ascent));
        scene.terminals.prose_font_size = grid_font->size;
        scene.terminals.prose_font_ascent = grid_font->ascent;
    }
    return scene.terminals.prose_font.get();
}

void paint_grid(const CardScene& scene, render::Canvas& canvas, const PaneCard& card, Pane& pane,
                const core::TerminalPalette& palette, bool focused) {
    if (!scene.terminals.pane_fonts.current.pane) return;
    core::Rect saved = canvas.clip;
    canvas.clip = render::clip_rect(canvas, {card.text.x, card.text.y, card.text.w, card.text.h});
    if (canvas.clip.w > 0 && canvas.clip.h > 0) {
        PaneLook look;
        look.palette = &palette;
        look.scroll = pane.scroll;
        look.selection = pane.selection;
        look.cursor_shown = focused && scene.window.focused;
        // The tween runs towards 1 for a focused pane, so dim is 0 with full focus and 1 without.
        look.dim = std::clamp(1 - tween_value(pane.focus_tween), 0.0f, 1.0f);
        // The hovered link, like the find matches below, belongs to one pane and is passed on only
        // when the ids agree.
        if (scene.pointer.hovered_link && scene.pointer.hovered_link->pane == pane.id) look.hovered_link = scene.pointer.hovered_link->link;
        look.prose_font = prose_font_for(scene, pane);
        if (scene.terminals.find_bar && scene.terminals.find_bar->pane == pane.id) look.matches = scene.terminals.find_bar->matches;
        paint_pane(canvas, *scene.terminals.pane_fonts.current.pane, pane.grid, look, card.text.x, card.text.y);
    }
    canvas.clip = saved;
}

// "01", "02", ... "100": a pane's place in its view, as its header shows it.
std::string pane_number_label(std::size_t position) {
    // Positions count from 0, so position 0 reads "01" and position 99 reads "100".
    std::string digits = std::to_string(position + 1);
    return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

std::uint32_t pane_background(const Pane& pane, const core::TerminalPalette& palette) {
    return pane.custom_background.value_or(palette.background);
}

void paint_card(const CardScene& scene, render::Canvas& canvas, const PaneCard& card, std::size_t position,
                const core::TerminalPalette& base, bool header_by_views) {
    // card.pane is an index into the panes and has to be in range. The scroll drag, hovered link
    // and find bar name a pane by its id instead.
    Pane& pane = scene.terminals.panes[card.pane];
    // The pane's own colours go into a copy, so the base palette stays as it is for the frame, the
    // header and the pop-ups.
    core::TerminalPalette palette = base;
    palette.background = pane_background(pane, base);
    if (pane.custom_foreground) palette.foreground = *pane.custom_foreground;
    // A closing pane loses its focused look at once, even while it still holds the focus, and with
    // it the accent ring, the suggestions and the composition.
    const bool focused = card.pane == scene.terminals.focused && !pane.closing;
    const std::int32_t radius = px(card_radius, scene.window.scale);
    const std::uint32_t ring = focused ? pane.custom_accent.value_or(base.accent) : base.border;
    const core::Rect outer{card.card.x, card.card.y, card.card.w, card.card.h};
    render::fill_rounded_rect(canvas, outer, radius, ring, 255);
    // A card less than 3 pixels wide or high has no room inside its border, so the inner box gets
    // size 0 and no negative one.
    const bool roomy = outer.w >= 3 && outer.h >= 3;
    render::fill_rounded_rect(canvas,
                              {outer.x + 1, outer.y + 1, roomy ? outer.w - 2 : 0, roomy ? outer.h - 2 : 0},
                              std::max(0, radius - 1), palette.background, 255);
    const std::int32_t header = px(card_header, scene.window.scale);
    if (card.text.h >= 1) render::fill_rect(canvas, {outer.x + 1, outer.y + header - 1, outer.w - 2, 1}, base.border);
    // With header_by_views set, the title and the bell dot are left to the caller; the line under
    // the header is drawn either way.
    if (scene.ui_font && header > 2 && !header_by_views) {
        const std::int32_t inset = px(header_inset, scene.window.scale);
        core::Rect saved = canvas.clip;
        canvas.clip = render::clip_rect(canvas, {outer.x + 1, outer.y + 1, outer.w - 2, header - 1});
        if (canvas.clip.w > 0 && canvas.clip.h > 0) {
            std::string title = pane_number_label(position) + "  " + pane_title(pane) + (pane.exited ? " (ended)" : "");
            const std::int32_t text_y = outer.y + 1 + (header - 1 - scene.ui_font->line_height) / 2;
            // The width drawn is kept because the dot is placed from the title's end, one dot's
            // width further on.
            const std::int32_t width =
                render::draw_text(canvas, *scene.ui_font, title, outer.x + 1 + inset, text_y, base.muted, 0);
            if (pane.attention) {
                // A dot after the title: the pane rang its bell unseen.
                const std::int32_t dot = std::max(4, px(6, scene.window.scale));
                render::fill_rounded_rect(canvas,
                                          {outer.x + 1 + inset + width + dot, outer.y + (header - dot) / 2, dot, dot},
                                          dot / 2, base.accent, 255);
            }
        }
        canvas.clip = saved;
    }
    paint_grid(scene, canvas, card, pane, palette, focused);
    paint_caret_marker(scene, canvas, card, pane, palette, pane.custom_accent.value_or(base.accent), focused);
    if (auto bar = card_scrollbar(card.card, scrollbar_rows(pane.grid.scrollback.size(), pane.grid.alt_screen()),
                                  pane.grid.rows, pane.scroll, scene.window.scale)) {
        // Under the pointer or in a drag the thumb widens and darkens.
        const bool lit = scene.pointer.hovered_scrollbar == pane.id || (scene.pointer.scroll_drag && scene.pointer.scroll_drag->pane == pane.id);
        // An unlit thumb is drawn at half its width, but at least 2 pixels, and centred in its
        // place: a thumb of 8 is painted 4 wide, 2 pixels in.
        const std::int32_t w = std::max(2, lit ? bar->thumb.w : bar->thumb.w / 2);
        render::fill_rounded_rect(canvas, {bar->thumb.x + (bar->thumb.w - w) / 2, bar->thumb.y, w, bar->thumb.h}, w / 2,
                                  base.muted, lit ? 230 : pane.scroll > 0 ? 200 : 90);
    }
    // The list is placed by the cursor's row on the live screen, so it is left out while the view
    // is scrolled back. It also gives way to an open find bar, whichever pane that searches.
    if (focused && pane.scroll == 0 && pane.suggestions && !scene.terminals.find_bar)
        paint_suggestions(scene, canvas, card, *pane.suggestions, pane, base);
    // Text still being composed in an input method is not in the grid yet, so it is drawn over it
    // at the cursor. Like the suggestions, it needs the view at the bottom for that cell to be the
    // right one.
    if (focused && pane.scroll == 0 && !scene.terminals.composition.empty() && scene.terminals.pane_fonts.current.pane) {
        render::GridView grid;
        grid.columns = pane.grid.cols;
        grid.rows = pane.grid.rows;
        grid.cursor_column = pane.grid.x;
        grid.cursor_row = pane.grid.y;
        grid.cell_width = scene.terminals.pane_fonts.current.pane->cell_width;
        grid.cell_height = scene.terminals.pane_fonts.current.pane->line_height;
        grid.baseline = scene.terminals.pane_fonts.current.pane->ascent;
        render::draw_composition(canvas, *scene.terminals.pane_fonts.current.pane, scene.terminals.composition, grid,
                                 {palette.background, palette.foreground, palette.cursor}, card.text.x, card.text.y);
    }
    if (scene.terminals.find_bar && scene.terminals.find_bar->pane == pane.id) paint_find_bar(scene, canvas, card, *scene.terminals.find_bar, base);
    // A card that is fading in or out is veiled with the UI background instead of being drawn
    // translucent: a fade of 0.25 gives an opacity of 191. This has to be the last layer, or what
    // came after it would show at full strength.
    const float fade = tween_value(pane.fade);
    if (fade < 1)
        render::fill_rounded_rect(canvas, outer, radius, base.ui_background,
                                  static_cast<std::int32_t>(std::clamp((1 - fade) * 255, 0.0f, 255.0f)));
}

}  // namespace app
