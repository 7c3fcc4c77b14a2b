/*
 * Paints a terminal's visible rows, scrollback included, onto a canvas. paint_pane turns the
 * scroll position into a first row and a pixel offset, then handles each row by itself: it fills
 * backgrounds, then draws text, decorations and the cursor over them. A row that reads like a
 * sentence may take proportional offsets from prose_positions; the others stay on the fixed cell
 * grid, where complex scripts and symbols are first offered to the system's text engine and fall
 * back to cached glyphs. terminal_font builds a font from the settings, and colours pass through
 * resolve_colour and mix.
 */
#include "app/panes/termpaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "core/alpha.h"
#include "core/cluster.h"
#include "core/width.h"
#include "render/dwrite.h"

namespace app {

namespace {

constexpr float base_font_px = 14;
// Multiples of the font size; entry 0 is never used as a factor, because choice 0 keeps the font's
// own line height.
constexpr float line_height_factors[] = {0, 1.2f, 1.4f, 1.6f, 1.8f};
constexpr float letter_spacings[] = {0, 0.5f, 1, 1.5f, 2};
// Full pane dimming takes text 60 % of the way to the background, so some of its own colour is
// left.
constexpr float dim_strength = 0.6f;
// The other find matches: the selection colour taken 45 % of the way to the
// background (keep is out of 255).
constexpr std::uint32_t match_tint_keep = 140;

// Blends the three colour channels separately, rounding down. keep and take must add up to 255, or
// a channel can spill into the next. Channels 200 and 20 mixed 140 to 115 give 30300 / 255 = 118.
std::uint32_t mix(std::uint32_t c, std::uint32_t other, std::uint32_t keep, std::uint32_t take) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t a = (c >> shift) & 0xFF, b = (other >> shift) & 0xFF;
        out |= ((a * keep + b * take) / 255) << shift;
    }
    return out;
}

// A selection whose start is not after its end. Both ends are included, the first row is cut on
// the left, the last on the right, and rows between are held whole: from (2, 5) to (4, 1), row 2
// begins at column 5 and row 4 ends at column 1.
struct Ordered {
    std::size_t r0 = 0, r1 = 0;
    int c0 = 0, c1 = 0;
    bool holds(std::size_t row, int col) const {
        if (row < r0 || row > r1) return false;
        if (row == r0 && col < c0) return false;
        if (row == r1 && col > c1) return false;
        return true;
    }
};

std::optional<Ordered> ordered(const std::optional<CellSelection>& s) {
    if (!s) return std::nullopt;
    Ordered o{s->start_row, s->end_row, s->start_col, s->end_col};
    if (o.r1 < o.r0 || (o.r1 == o.r0 && o.c1 < o.c0)) {
        std::swap(o.r0, o.r1);
        std::swap(o.c0, o.c1);
    }
    return o;
}

// Draws one cell's share of an underline from ul down; the double and curly ones reach 3 * v below
// it. Patterns are phased by canvas x, not by the cell, so they run on across neighbouring cells.
// v must be at least 1, as it is a divisor.
void underline_cell(render::Canvas& canvas, std::uint8_t style, std::int32_t x, std::int32_t ul, std::int32_t w,
                    std::int32_t v, std::uint32_t colour) {
    switch (style) {
        case term::underline::double_line:
            render::fill_rect(canvas, {x, ul, w, v}, colour);
            render::fill_rect(canvas, {x, ul + 2 * v, w, v}, colour);
            return;
        case term::underline::curly: {
            const double period = std::max(6, 8 * v);
            for (std::int32_t p = x; p < x + w; ++p) {
                auto dy = static_cast<std::int32_t>(std::lround(std::sin(2 * std::numbers::pi * p / period) * v));
                render::fill_rect(canvas, {p, ul + v + dy, 1, v}, colour);
            }
            return;
        }
        case term::underline::dotted:
            // Division is floored by hand, so the dots keep their rhythm at negative x: with v =
            // 2, p = -1 gives -1, an odd step, and stays empty.
            for (std::int32_t p = x; p < x + w; ++p)
                if (((p >= 0 ? p : p - v + 1) / v) % 2 == 0) render::fill_rect(canvas, {p, ul, 1, v}, colour);
            return;
        case term::underline::dashed:
            for (std::int32_t p = x; p < x + w; ++p) {
                std::int32_t m = ((p % (5 * v)) + 5 * v) % (5 * v);
                if (m < 3 * v) render::fill_rect(canvas, {p, ul, 1, v}, colour);
            }
            return;
        default: render::fill_rect(canvas, {x, ul, w, v}, colour); return;
    }
}

// Gives the single code point to draw for a cell. A cluster code stands for a longer text, of
// which the first code point is taken; one with no text becomes U+FFFD.
std::uint32_t drawn_code(std::uint32_t code) {
    if (code < core::cluster_code_first || code > core::cluster_code_last) return code;
    auto text = core::cluster_text(code);
    if (!text || text->empty()) return 0xFFFD;
    // The first code point of the cluster's UTF-8 text.
    auto b = reinterpret_cast<const unsigned char*>(text->data());
    std::size_t n = text->size();
    if (b[0] < 0x80) return b[0];
    int len = b[0] >= 0xF0 ? 4 : b[0] >= 0xE0 ? 3 : 2;
    if (n < static_cast<std::size_t>(len)) return 0xFFFD;
    std::uint32_t cp = b[0] & (0x3F >> (len - 1));
    for (int i = 1; i < len; ++i) cp = cp << 6 | (b[i] & 0x3F);
    return cp;
}

// Characters that mark a row as program output rather than prose: rules,
// frames, assignments, braces, pipes and a common prompt sign.
bool breaks_prose(std::uint32_t code) {
    return (code >= 0x2500 && code <= 0x259F) || code == U'=' || code == U'{' || code == U'|' || code == U'}' ||
           code == 0x276F;
}

}  // namespace

// Decides whether a row may be drawn as proportional text and, if so, gives the x offset of every
// column plus a final one, so that column i is offsets[i + 1] - offsets[i] wide. Nothing means
// that the row stays on the grid. The checks run first, as measuring needs a glyph lookup per
// character.
std::optional<std::vector<std::int32_t>> prose_positions(render::SizedFont& font, std::int32_t cell_width,
                                                         std::span<const term::Cell> cells, int columns) {
    if (columns <= 0) return std::nullopt;
    const std::size_t stored = std::min(cells.size(), static_cast<std::size_t>(columns));
    std::size_t first = 0;
    while (first < stored && cells[first].ch == U' ') ++first;
    if (first == stored) return std::nullopt;  // cells past the stored ones are blanks
    std::size_t last = stored - 1;
    while (cells[last].ch == U' ') --last;

    std::optional<term::Colour> letter_colours[2];
    int words = 0;
    bool in_word_letter = false, after_space = false;
    for (std::size_t i = first; i <= last; ++i) {
        const term::Cell& c = cells[i];
        if (c.bg != term::Colour::default_bg()) return std::nullopt;
        if (c.ch == U' ') {
            // Two spaces in a row suggest aligned columns, which proportional widths would pull
            // apart.
            if (after_space) return std::nullopt;
            after_space = true;
            // Only words with a letter count: "ls -l 42" has two and is one short.
            if (in_word_letter) ++words;
            in_word_letter = false;
            continue;
        }
        after_space = false;
        const std::uint32_t code = drawn_code(c.ch);
        if (breaks_prose(code)) return std::nullopt;
        if (c.ch == term::continuation || !core::is_alphabetic(code)) continue;
        in_word_letter = true;
        if (letter_colours[0] == c.fg || letter_colours[1] == c.fg) continue;
        if (!letter_colours[0]) letter_colours[0] = c.fg;
        else if (!letter_colours[1]) letter_colours[1] = c.fg;
        else return std::nullopt;
    }
    if (in_word_letter) ++words;
    if (words < 3) return std::nullopt;

    std::vector<std::int32_t> offsets(static_cast<std::size_t>(columns) + 1);
    double pen = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // The pen keeps its fraction and only the offsets are rounded, so errors do not add up:
        // advances of 7.4 give 0, 7, 15, 22.
        offsets[i] = render::round_to_i32(static_cast<float>(pen));
        if (i + 1 == offsets.size()) break;
        // Blanks around the text keep the cell width, so indentation matches the grid rows.
        if (i < first || i > last) {
            pen += cell_width;
        } else if (cells[i].ch != term::continuation) {
            pen += render::cached_glyph(font, drawn_code(cells[i].ch), false, false).advance;
        }
    }
    // Text that ends beyond the width of its columns would run out of the pane.
    if (static_cast<std::int64_t>(columns) * cell_width < offsets[last + 1]) return std::nullopt;
    return offsets;
}

// Settings 1, 2 and 3 choose size, line height and letter spacing; a choice past the end of its
// table takes the last entry.
render::SizedFont terminal_font(const SettingChoices& choices, float scale) {
    std::size_t size_choice = std::min<std::size_t>(choices[1], ui_size_percent.size() - 1);
    std::size_t line_choice = std::min<std::size_t>(choices[2], std::size(line_height_factors) - 1);
    std::size_t spacing_choice = std::min<std::size_t>(choices[3], std::size(letter_spacings) - 1);
    float size = ui_size_percent[size_choice] * base_font_px / 100 * scale;
    render::SizedFont font = render::load_mono_font(size);
    if (line_choice > 0) {
        std::int32_t taller = render::round_to_i32(line_height_factors[line_choice] * size);
        // Half of the added height goes above the text: at size 14, factor 1.4 gives 20 pixels, so
        // a font 17 high gains 3 and its ascent grows by 1.
        font.ascent += (taller - font.line_height) / 2;
        font.line_height = taller;
    }
    float spacing = letter_spacings[spacing_choice] * scale;
    if (spacing > 0) {
        font.cell_width = render::round_to_i32(static_cast<float>(font.cell_width) + spacing);
        font.letter_spacing = spacing;
    }
    return font;
}

std::uint32_t resolve_colour(term::Colour colour, const core::TerminalPalette& palette) {
    switch (colour.kind()) {
        case term::Colour::default_fg_kind: return palette.foreground;
        case term::Colour::default_bg_kind: return palette.background;
        case term::Colour::palette_kind: return palette.ansi[colour.index() & 15];
        default: return colour.rgb();
    }
}

// Emoji and symbol blocks whose wide characters the system's text engine
// draws in colour.
bool boxed_symbol(std::uint32_t code) {
    return (code >= 0x231A && code <= 0x23FF) || (code >= 0x2600 && code <= 0x27BF) ||
           (code >= 0x2B00 && code <= 0x2BFF) || (code >= 0x1F000 && code <= 0x1FAFF);
}

bool is_cluster_code(std::uint32_t code) { return code >= core::cluster_code_first && code <= core::cluster_code_last; }

// What a complex-script run needs of the row's cells: one look per set of
// colours and attributes, so that a run never crosses a change of them.
std::uint64_t colour_code(term::Colour colour) {  // 26 bits: the kind, then the index or RGB value
    return std::uint64_t{colour.kind() & 3u} << 24 | colour.index() | colour.rgb();
}

// Keeps one entry per stored cell, so that an index into the result is a column. look packs the
// foreground from bit 0, the background from bit 26, the flags from bit 52 and dim at bit 60.
std::vector<render::RunCell> run_cells(std::span<const term::Cell> cells) {
    std::vector<render::RunCell> out;
    out.reserve(cells.size());
    for (const term::Cell& c : cells) {
        const std::uint64_t look = colour_code(c.fg) | colour_code(c.bg) << 26 | std::uint64_t{c.flags} << 52 |
                                   std::uint64_t{c.dim != 0} << 60;
        out.push_back({static_cast<char32_t>(drawn_code(c.ch)), static_cast<char32_t>(c.ch), look});
    }
    return out;
}

// Expects the background to be painted already, as cells in the plain background colour are not
// filled. Returns how many rows it went through, those skipped outside the clip included, or 0
// when it cannot draw. The canvas clip is narrowed on the way and put back at the end.
std::size_t paint_pane(render::Canvas& canvas, render::SizedFont& font, const term::Terminal& grid,
                       const PaneLook& look, std::int32_t origin_x, std::int32_t origin_y) {
    const std::int32_t cw = font.cell_width, lh = font.line_height;
    if (cw <= 0 || lh <= 0 || look.palette == nullptr) return 0;
    const core::TerminalPalette& pal = *look.palette;

    const std::size_t sb = grid.scrollback.size();
    // The scroll is in rows and may be fractional. With 100 rows of scrollback and a scroll of
    // 2.5, top is 97.5: drawing starts at row 97, moved up by half a line.
    const double back = std::min<double>(static_cast<double>(sb), std::max(0.0f, look.scroll));
    const double top = static_cast<double>(sb) - back;
    const auto first_row = static_cast<std::size_t>(std::floor(top));
    const std::int32_t y0 = origin_y - static_cast<std::int32_t>(std::lround((top - first_row) * lh));
    // Stroke thickness: one pixel for each 18 of line height, and never zero, which underline_cell
    // could not divide by.
    const std::int32_t v = std::max(1, static_cast<std::int32_t>(std::lround(lh / 18.0)));
    const auto u = static_cast<std::uint32_t>(std::clamp(look.dim * dim_strength, 0.0f, 1.0f) * 255);

    const bool cursor_on = look.cursor_shown && grid.modes.cursor_visible;
    const std::size_t cursor_row = sb + static_cast<std::size_t>(grid.y);
    const int cursor_col = grid.x;
    const std::uint8_t cursor_style = grid.modes.cursor_shape;
    const auto selection = ordered(look.selection);

    // Gap from the baseline to the underline: a quarter of the space below the baseline, at least
    // one pixel.
    const std::int32_t g = (lh - font.ascent) / 4 >= 2 ? (lh - font.ascent) / 4 : 1;
    const std::int32_t d = canvas.clip.x - origin_x;
    // The extra columns cover cells cut by the clip: a wide character starting one column to the
    // left still reaches in.
    const int col_begin = std::max(0, d / cw - 1);
    const int col_end = std::min(grid.cols, (d + canvas.clip.w) / cw + 2);
    const std::size_t total = sb + static_cast<std::size_t>(grid.rows);

    // The grid's last row ends the pane's text: while scrolled back, the
    // row below it never peeks into the spare pixels under the grid.
    const core::Rect saved_clip = canvas.clip;
    canvas.clip = render::clip_rect(canvas, {canvas.clip.x, origin_y, canvas.clip.w, grid.rows * lh});
    const std::uint32_t match_tint = mix(pal.selection, pal.background, match_tint_keep, 255 - match_tint_keep);
    auto matched = [&](std::size_t row, int col) {
        if (look.matches.empty()) return false;
        // The search needs the matches sorted by row.
        auto it = std::lower_bound(look.matches.begin(), look.matches.end(), row,
                                   [](const term::TextMatch& m, std::size_t r) { return m.row < r; });
        for (; it != look.matches.end() && it->row == row; ++it)
            if (col >= it->first_col && col <= it->last_col) return true;
        return false;
    };

    std::size_t r = 0;
    // One row more than the screen holds, since a fractional scroll shows parts of two edge rows;
    // at the bottom total ends the loop sooner.
    for (; r <= static_cast<std::size_t>(grid.rows) && first_row + r < total; ++r) {
        const std::size_t row = first_row + r;
        const std::int32_t y = y0 + static_cast<std::int32_t>(r) * lh;
        if (y + lh <= canvas.clip.y || y >= canvas.clip.y + canvas.clip.h) continue;
        std::span<const term::Cell> cells =
            row < sb ? std::span<const term::Cell>(grid.scrollback[row].cells)
                     : grid.screen.row_span(static_cast<int>(row - sb));
        // A stored row can be shorter than the pane; columns past it read as blanks.
        auto cell_at = [&](int col) -> const term::Cell& {
            return col >= 0 && static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)]
                                                                             : term::blank_cell;
        };
        const bool cursor_here = cursor_on && row == cursor_row;
        auto under_block = [&](int col) {
            if (!cursor_here || cursor_style != term::cursor_shape::block) return false;
            return col == cursor_col || (col == cursor_col + 1 && cell_at(col).ch == term::continuation &&
                                         static_cast<std::size_t>(col) < cells.size());
        };

        // A prose row places every column at its proportional offset; a grid
        // row only the columns under the clip, one cell apart.
        std::optional<std::vector<std::int32_t>> prose;
        if (look.prose_font) prose = prose_positions(*look.prose_font, cw, cells, grid.cols);
        const int first_col = prose ? 0 : col_begin, end_col = prose ? grid.cols : col_end;
        render::SizedFont& row_font = prose ? *look.prose_font : font;
        auto column_x = [&](int col) {
            return origin_x + (prose ? (*prose)[static_cast<std::size_t>(col)] : col * cw);
        };
        auto column_width = [&](int col) {
            return prose ? (*prose)[static_cast<std::size_t>(col) + 1] - (*prose)[static_cast<std::size_t>(col)] : cw;
        };

        // Backgrounds of the whole row come first, so that none covers a glyph reaching over from
        // its neighbour. The block cursor wins over the selection, and the selection over a match.
        for (int col = first_col; col < end_col; ++col) {
            const term::Cell& c = cell_at(col);
            std::uint32_t bg = resolve_colour(c.bg, pal);
            if (selection && selection->holds(row, col)) bg = pal.selection;
            else if (matched(row, col)) bg = match_tint;
            if (under_block(col)) bg = pal.cursor;
            if (bg != pal.background) render::fill_rect(canvas, {column_x(col), y, column_width(col), lh}, bg);
        }

        // Complex-script runs and coloured symbols go to the system's text
        // engine in grid rows; a run is drawn once, from its first cell.
        std::optional<std::vector<render::RunCell>> runs;
        std::size_t run_end = 0;
        // True means that nothing is left to draw for this cell; false sends it to the cached
        // glyph. A failed run falls through to the single-cell attempt below.
        auto system_text = [&](int col, const term::Cell& c, std::int32_t x, std::int32_t w, std::uint32_t fg, bool bold,
                               bool italic) {
            if (prose) return false;
            const auto column = static_cast<std::size_t>(col);
            if (column < run_end) return true;  // inside a run already drawn
            if (render::is_complex_script(static_cast<char32_t>(drawn_code(c.ch)))) {
                if (!runs) runs = run_cells(cells);
                if (auto run = render::complex_run_at(*runs, column)) {
                    std::string text;
                    for (std::size_t i = run->first; i < run->end && i < cells.size(); ++i)
                        if (cells[i].ch != term::continuation) core::append_cell_text(cells[i].ch, text);
                    if (render::dwrite_draw_cells(canvas, text, font, fg, bold, italic, run->first, run->end, cw,
                                                  origin_x + static_cast<std::int32_t>(run->first) * cw,
                                                  y) == render::TextDraw::Drawn) {
                        run_end = run->end;
                        return true;
                    }
                }
            }
            if (is_cluster_code(c.ch) || (boxed_symbol(c.ch) && core::char_width(c.ch) == 2)) {
                std::string text;
                core::append_cell_text(c.ch, text);
                return render::dwrite_draw_box(canvas, text, font, fg, bold, italic, w, x, y) == render::TextDraw::Drawn;
            }
            return false;
        };

        for (int col = first_col; col < end_col; ++col) {
            const term::Cell& c = cell_at(col);
            const std::int32_t x = column_x(col);
            // In a grid row a wide character's decorations span both its cells;
            // in a prose row its column is already as wide as its advance.
            const bool wide = !prose && static_cast<std::size_t>(col + 1) < cells.size() &&
                              cell_at(col + 1).ch == term::continuation;
            const std::int32_t w = wide ? 2 * cw : column_width(col);
            std::uint32_t fg = resolve_colour(c.fg, pal);
            if (u > 0) fg = mix(fg, pal.background, 255 - u, u);
            // Faint text goes about halfway to its own cell's background, after the pane's
            // dimming.
            if (c.dim) fg = mix(fg, resolve_colour(c.bg, pal), 128, 127);
            // Last, so that the character under a block cursor stands out in the background
            // colour.
            if (under_block(col)) fg = pal.background;

            if (c.ch != term::continuation && !(c.flags & term::cell_flag::hidden)) {
                const bool bold = c.flags & term::cell_flag::bold, italic = c.flags & term::cell_flag::italic;
                if (c.ch != U' ' && !system_text(col, c, x, w, fg, bold, italic)) {
                    const render::CachedGlyph& glyph = render::cached_glyph(row_font, drawn_code(c.ch), bold, italic);
                    const std::int32_t gx = x + glyph.left;
                    // glyph.bottom counts upwards from the baseline: with ascent 15, bottom -3 and
                    // height 10 the bitmap starts at y + 8 and ends 3 under the baseline.
                    const std::int32_t gy =
                        y + row_font.ascent - glyph.bottom - static_cast<std::int32_t>(glyph.height);
                    render::blend_glyph(canvas, glyph, gx, gy, fg);
                    if (glyph.synthetic_bold) {
                        std::int32_t q = row_font.cell_width / 10;
                        render::blend_glyph(canvas, glyph, gx + (q < 2 ? 1 : q), gy, fg);
                    }
                }
                std::uint8_t style = term::underline_style(c.flags);
                if (style == term::underline::none && c.link != 0 && c.link == look.hovered_link)
                    style = term::underline::single;
                if (style != term::underline::none) {
                    // Leaves 3 * v above the row's lower edge, the depth of the tallest underline
                    // style.
                    const std::int32_t ul = std::min(y + font.ascent + g, y + lh - 3 * v);
                    underline_cell(canvas, style, x, ul, w, v, fg);
                }
                if (c.flags & term::cell_flag::strike)
                    render::fill_rect(canvas,
                                      {x, y + font.ascent - static_cast<std::int32_t>(std::lround(font.ascent * 0.3)),
                                       w, v},
                                      fg);
            }
            if (cursor_here && col == cursor_col && cursor_style != term::cursor_shape::block) {
                const std::int32_t t = std::max(2, v);
                if (cursor_style == term::cursor_shape::underline)
                    render::fill_rect(canvas, {x, y + lh - t, w, t}, pal.cursor);
                else
                    render::fill_rect(canvas, {x, y, t, lh}, pal.cursor);
            }
        }
    }
    canvas.clip = saved_clip;
    return r;
}

}  // namespace app
