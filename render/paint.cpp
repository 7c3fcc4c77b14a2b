/*
 * Paints the window's small extras straight onto a canvas: shadowed cards, text being composed at
 * the cursor, a scroll thumb, animated dots, and text cut to a width. The functions work from
 * their arguments and keep no state here, so an animation moves only because the caller passes a
 * new time. Scroll geometry is worked out apart from drawing: the same rectangles place the
 * painted thumb and turn a pointer position back into a scroll offset, so the two directions must
 * stay inverse to each other.
 */
#include "render/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/utf8.h"
#include "core/width.h"

namespace render {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// Seconds for one full brightness wave of the dots.
constexpr double kDotCycleSeconds = 1.6;
// The furthest a dot moves towards the second colour at the wave's peak.
constexpr double kDotWeight = 0.55;

// `from` moved `t` of the way towards `to`, per channel.
std::uint32_t mix(std::uint32_t from, std::uint32_t to, double t) {
    // Only the three low bytes are mixed, so the top byte of the result is 0. Halfway from 0x00 to
    // 0xFF is 127.5, which rounds to 0x80.
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        const auto c = static_cast<std::uint32_t>(std::clamp(std::lround(a + (b - a) * t), 0L, 255L));
        out |= c << shift;
    }
    return out;
}

std::int32_t round_i(double v) { return round_to_i32(static_cast<float>(v)); }

}  // namespace

void draw_card(Canvas& canvas, const core::Rect& r, std::int32_t radius, std::uint32_t border, std::uint32_t fill) {
    struct Layer {
        std::int32_t dx, dy, grow_w, grow_h, extra_radius, alpha;
    };
    // Widest and faintest first, so the overlaps darken towards the card. The offsets push the
    // shadow downwards: the first layer reaches 6 pixels out at each side, 4 above and 8 below.
    constexpr std::array<Layer, 3> shadows = {{{-6, -4, 12, 12, 6, 10}, {-4, -2, 8, 8, 4, 14}, {-2, 0, 4, 4, 2, 22}}};
    for (const Layer& l : shadows)
        fill_rounded_rect(canvas, core::Rect{r.x + l.dx, r.y + l.dy, r.w + l.grow_w, r.h + l.grow_h},
                          radius + l.extra_radius, 0x000000, l.alpha);
    // The border is a full filled shape; the fill, inset by one pixel with a radius one smaller,
    // covers all but a one-pixel ring. It must therefore come second.
    fill_rounded_rect(canvas, r, radius, border, 255);
    fill_rounded_rect(canvas, core::Rect{r.x + 1, r.y + 1, std::max(0, r.w - 2), std::max(0, r.h - 2)},
                      radius < 2 ? 0 : radius - 1, fill, 255);
}

void draw_composition(Canvas& canvas, SizedFont& face, std::string_view text, const GridView& grid,
                      const CompositionColours& colours, std::int32_t origin_x, std::int32_t origin_y) {
    // Line thickness grows with the cell: 1 pixel at a height of 18, 2 at 36.
    const std::int32_t u = std::max(1, round_i(grid.cell_height / 18.0));
    std::int32_t column = grid.cursor_column, row = grid.cursor_row;
    for (std::size_t at = 0; at < text.size();) {
        const core::DecodedChar ch = core::decode_utf8(text, at);
        at += ch.length;
        const std::int32_t w = core::char_width(ch.code);
        // Zero-width characters take no cell and are not drawn.
        if (w == 0) continue;
        // A two-cell character with one column left moves whole to the next row instead of being
        // split.
        if (column + w > grid.columns) {
            column = 0;
            ++row;
        }
        const std::int32_t x = origin_x + column * grid.cell_width;
        const std::int32_t y = origin_y + row * grid.cell_height;
        fill_rect(canvas, core::Rect{x, y, w * grid.cell_width, grid.cell_height}, colours.background);
        const CachedGlyph& g = cached_glyph(face, ch.code, false, false);
        const std::int32_t gx = x + g.left;
        // Bitmap top from the baseline: with baseline 14, bottom -3 and height 12 it lies 5 pixels
        // below the cell's top.
        const std::int32_t gy = y + grid.baseline - g.bottom - static_cast<std::int32_t>(g.height);
        blend_glyph(canvas, g, gx, gy, colours.text);
        // A second pass slightly to the right thickens the strokes.
        if (g.synthetic_bold) blend_glyph(canvas, g, gx + std::max(1, grid.cell_width / 10), gy, colours.text);
        fill_rect(canvas, core::Rect{x, y + grid.cell_height - 2 * u, w * grid.cell_width, u}, colours.text);
        column += w;
    }
    // Text ending exactly at the right edge leaves the column equal to the grid's width, so the
    // caret wraps to the start of the next row.
    if (column >= grid.columns) {
        column = 0;
        ++row;
    }
    fill_rect(canvas,
              core::Rect{origin_x + column * grid.cell_width, origin_y + row * grid.cell_height, std::max(2, u),
                         grid.cell_height},
              colours.caret);
}

std::optional<ScrollThumb> scroll_thumb_place(const GridView& grid, std::int64_t offset, const core::Rect& pane,
                                              std::int32_t top_inset, float scale, bool hovered) {
    if (grid.scrollback_lines <= 0 || grid.alternate_screen) return std::nullopt;
    // One pixel stays free above the track and two below. 64-bit sums keep the product with the
    // row count below from overflowing.
    const std::int64_t track = std::int64_t(pane.h) - top_inset - 3;
    if (track <= 0) return std::nullopt;
    // Capped at the track, since std::clamp needs its lower bound not to exceed the upper.
    const std::int64_t min_thumb = std::min<std::int64_t>(round_i(14.0 * scale), track);
    const std::int64_t rows = std::max(grid.rows, 0);
    // The thumb's share of the track is the visible share of all lines: track 300, 30 rows and 70
    // lines of scrollback give 90.
    const std::int64_t thumb =
        std::clamp<std::int64_t>(track * rows / std::max<std::int64_t>(1, rows + grid.scrollback_lines), min_thumb, track);
    const std::int64_t back = std::max<std::int64_t>(offset, 0);
    // Offset 0 is the newest output and gives 1, the bottom; an offset of the whole scrollback or
    // more gives 0, the top.
    const double f = std::clamp(static_cast<double>(grid.scrollback_lines - std::min(grid.scrollback_lines, back)) /
                                    static_cast<double>(grid.scrollback_lines),
                                0.0, 1.0);
    const std::int64_t position = round_i(f * static_cast<double>(std::max<std::int64_t>(0, track - thumb)));
    const std::int32_t width = round_i(scale * (hovered ? 7.0 : 4.0));
    // The right edge is fixed, so a hovered thumb widens to the left.
    const std::int32_t right = pane.x + pane.w - round_i(3.0 * scale);
    const std::int32_t top = pane.y + top_inset + 1;
    return ScrollThumb{core::Rect{right - width, static_cast<std::int32_t>(top + position), width, static_cast<std::int32_t>(thumb)},
                       core::Rect{right - width, top, width, static_cast<std::int32_t>(track)}};
}

// Inverse of the placement above; `grab` is how far below the thumb's top the pointer holds it.
// With 210 pixels of room and the thumb's top 105 down the track, 70 lines give offset 35. The
// result keeps its fraction, and a thumb filling its track gives 0 instead of dividing by zero.
double scroll_for_thumb_at(const ScrollThumb& place, std::int64_t scrollback_lines, std::int32_t y, std::int32_t grab) {
    const std::int32_t room = place.track.h - place.thumb.h;
    if (room <= 0 || scrollback_lines <= 0) return 0;
    const double f = std::clamp(static_cast<double>(y - grab - place.track.y) / room, 0.0, 1.0);
    return static_cast<double>(scrollback_lines) * (1 - f);
}

void draw_scroll_thumb(Canvas& canvas, const GridView& grid, std::int64_t offset, std::uint32_t colour,
                       const core::Rect& pane, std::int32_t top_inset, float scale, bool hovered) {
    const std::optional<ScrollThumb> place = scroll_thumb_place(grid, offset, pane, top_inset, scale, hovered);
    if (!place) return;
    fill_rounded_rect(canvas, place->thumb, place->thumb.w / 2, colour, hovered ? 200 : 120);
}

void draw_activity_dots(Canvas& canvas, const core::Rect& rect, double time, std::uint32_t first,
                        std::uint32_t second) {
    const std::int32_t h = rect.h;
    const std::int32_t gap = std::max(1, h / 18);
    // Four dots and three gaps fill about 17/20 of the height: at 18 the gap is 1, the dot 3 and
    // the block 15 high.
    const std::int32_t dot = std::max(1, ((17 * h) / 20 - 3 * gap) / 4);
    const std::int32_t step = dot + gap;
    const std::int32_t left = rect.x + (rect.w - (step + dot)) / 2;
    const std::int32_t top = rect.y + (h - (3 * step + dot)) / 2;
    const double phase = time / kDotCycleSeconds * 2.0 * std::numbers::pi;
    for (int i = 0; i < 4; ++i) {
        // The resting gradient runs from the first colour at the top to halfway towards the second
        // in the bottom row.
        const std::uint32_t row_colour = mix(first, second, i / 6.0);
        for (int side = 0; side < 2; ++side) {
            std::uint32_t c = row_colour;
            // At time 0 or below the dots stay still in the resting gradient.
            if (time > 0) {
                const double shift = side == 0 ? 0.0 : -0.5;
                // The sine is brought into 0..1 before weighting. Lower rows run ahead in phase,
                // so the wave climbs, and the right column trails the left.
                const double weight = (std::sin(phase + 0.9 * i + shift) * 0.5 + 0.5) * kDotWeight;
                c = mix(row_colour, second, weight);
            }
            fill_rect(canvas, core::Rect{left + side * step, top + i * step, dot, dot}, c);
        }
    }
}

std::string fit_with_ellipsis(SizedFont& face, std::string_view text, std::int32_t width) {
    if (measure_text(face, text) <= width) return std::string(text);
    std::string rest(text);
    while (!rest.empty()) {
        // Drop the last character: back up over continuation bytes to its start.
        std::size_t cut = rest.size() - 1;
        while (cut > 0 && !core::is_char_boundary(rest, cut)) --cut;
        rest.resize(cut);
        // The ellipsis is measured with the text, so its own width counts. If nothing fits, the
        // loop ends with no text and the ellipsis is returned alone, even when wider than `width`.
        if (measure_text(face, rest + std::string(kEllipsis)) <= width) break;
    }
    return rest + std::string(kEllipsis);
}

}  // namespace render
