/*
 * Turns a window size, a scale and a list of panes into pixel rectangles. An area from
 * `content_rect` or `pane_area` goes into `pane_cards`, which either asks `slider_geometry` for
 * the visible columns or picks the page holding the focused pane. Each card then carries its text
 * area, from which `fitted_grid` derives columns and rows. The functions share no state beyond the
 * constants below, so the same inputs give the same layout. Very small windows can yield negative
 * widths or heights, which `card_header_band`, `card_scrollbar` and `fitted_grid` turn into an
 * empty result.
 */
#include "app/panes/cards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

// Sizes in unscaled units: each goes through `px` before it is mixed with pixel values.
constexpr float top_bar = 40;
constexpr float margin = 8;
constexpr float card_gap = 8;
constexpr float card_padding = 24;
constexpr float card_header = 42;
constexpr float slider_strip = 26;

// Translates the focused pane's list index into its position within the view. It is empty when the
// focused pane is not in this view, and callers then keep the slider position or the first page.
std::optional<std::size_t> focused_position(const CardInputs& in) {
    if (!in.focused) return std::nullopt;
    auto it = std::find(in.view_panes.begin(), in.view_panes.end(), *in.focused);
    if (it == in.view_panes.end()) return std::nullopt;
    return static_cast<std::size_t>(it - in.view_panes.begin());
}

// Left and right halves split by the gap; the odd pixel goes right.
std::pair<core::Rect, core::Rect> halves_side_by_side(const core::Rect& r, std::int32_t g) {
    // The second width is what remains, so the parts always add up: width 101 with gap 8 gives 46
    // + 8 + 47.
    std::int32_t a = (r.w - g) / 2;
    return {{r.x, r.y, a, r.h}, {r.x + a + g, r.y, r.w - g - a, r.h}};
}

std::pair<core::Rect, core::Rect> halves_stacked(const core::Rect& r, std::int32_t g) {
    std::int32_t b = (r.h - g) / 2;
    return {{r.x, r.y, r.w, b}, {r.x, r.y + b + g, r.w, r.h - g - b}};
}

}  // namespace

std::int32_t px(float n, float scale) {
    float v = n * scale;
    if (std::isnan(v)) return 0;
    v = std::round(v);
    // The limit becomes 2^31 as a float, so `>=` catches every value too large for the cast, which
    // would otherwise be undefined.
    if (v >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

core::Rect content_rect(std::int32_t width, std::int32_t height, float scale) {
    std::int32_t w = std::max(width, 0), h = std::max(height, 0);
    std::int32_t m = px(margin, scale), t = px(top_bar, scale);
    // At scale 1, a 1000 x 700 window gives x 8, y 48, width 984 and height 644.
    return {m, t + m, w - 2 * m, h - t - 2 * m};
}

core::Rect pane_area(std::int32_t width, std::int32_t height, float scale, TopBand band) {
    const core::Rect content = content_rect(width, height, scale);
    const std::int32_t w = std::max(width, 0), h = std::max(height, 0);
    const std::int32_t m = px(margin, scale), t = px(top_bar, scale);
    switch (band) {
        case TopBand::none: break;
        case TopBand::terminals_bar: {
            // Only the top edge moves down, and the height shrinks by the same amount, so the
            // bottom edge stays where `content_rect` put it.
            const std::int32_t b = px(terminals_bar_band_units, scale) + m;
            return {content.x, content.y + b, content.w, content.h - b};
        }
        case TopBand::space_header: {
            // At scale 1 in a 1000 x 700 window, `top` is 82 and the area starts at y 98, one
            // margin below the header strip's end at 90. It ends at 684, two margins above the
            // window's bottom.
            const std::int32_t top = t + px(card_header, scale);
            return {2 * m, top + 2 * m, w - 4 * m, h - (top + 4 * m)};
        }
    }
    return content;
}

core::Rect space_header_strip(std::int32_t width, std::int32_t height, float scale) {
    const core::Rect content = content_rect(width, height, scale);
    return {content.x + 1, content.y + 1, content.w - 2, px(card_header, scale) - 1};
}

core::Rect card_text_area(const core::Rect& card, float scale) {
    std::int32_t p = px(card_padding, scale), header = px(card_header, scale);
    // The extra pixels leave room for the card's border at the left, right and bottom. At scale 1
    // a 488 x 644 card keeps a text area of 438 x 553.
    return {card.x + p + 1, card.y + header + p, card.w - 2 * p - 2, card.h - header - 2 * p - 1};
}

std::optional<SliderGeometry> slider_geometry(const CardInputs& in, const core::Rect& content) {
    std::size_t per_column = in.four_per_screen ? 2 : 1;
    // Paging starts only when the panes overflow two columns: from three panes with one per
    // column, from five with two.
    if (!in.slider_paging || in.canvas_layout || in.view_panes.size() <= 2 * per_column) return std::nullopt;
    std::int32_t d = px(slider_strip, in.scale);
    SliderGeometry g;
    g.per_column = per_column;
    g.panes = {content.x, content.y, content.w, content.h - d};
    g.strip = {content.x, content.y + content.h - d, content.w, d};
    // Rounds up so that a partly filled last column counts: five panes at two per column make
    // three columns.
    g.columns = (in.view_panes.size() + per_column - 1) / per_column;
    // Stops at the last position that still fills both visible columns.
    std::size_t t = std::min(in.slider_position, g.columns >= 2 ? g.columns - 2 : 0);
    g.first = t;
    // Focus overrides the slider position, moving the view just far enough to show the focused
    // column. With one pane per column and `t` 0, focus at position 5 gives `first` 4, so that
    // pane appears on the right.
    if (auto j = focused_position(in)) {
        std::size_t c = *j / per_column;
        if (c < t) g.first = c;
        else if (c >= t + 2) g.first = c - 1;
    }
    return g;
}

std::vector<PaneCard> pane_cards(const CardInputs& in, const core::Rect& content) {
    std::vector<PaneCard> cards;
    if (in.canvas_layout) return cards;
    const std::int32_t g = px(card_gap, in.scale);
    // `position` counts within the view, while the stored pane is the index into the App's pane
    // list.
    auto add = [&](std::size_t position, const core::Rect& r) {
        cards.push_back({r, in.view_panes[position], card_text_area(r, in.scale)});
    };

    if (auto slider = slider_geometry(in, content)) {
        auto [left, right] = halves_side_by_side(slider->panes, g);
        const core::Rect columns[2] = {left, right};
        for (std::size_t i = 0; i < 2; ++i) {
            std::size_t start = (slider->first + i) * slider->per_column;
            // Must come before the subtraction below, which is unsigned and would wrap if `start`
            // were past the end.
            if (start >= in.view_panes.size()) break;
            std::size_t count = std::min(slider->per_column, in.view_panes.size() - start);
            // A pane alone in the last column takes its full height.
            if (count == 1) {
                add(start, columns[i]);
            } else {
                auto [top, bottom] = halves_stacked(columns[i], g);
                add(start, top);
                add(start + 1, bottom);
            }
        }
        return cards;
    }

    const std::size_t m = in.four_per_screen ? 4 : 2;
    std::size_t start = 0;
    // Integer division rounds down to the page's first pane: position 6 with four per page starts
    // at 4. Without a focused pane in the view the first page shows.
    if (auto j = focused_position(in)) start = *j / m * m;
    if (start >= in.view_panes.size()) return cards;
    std::size_t k = std::min(m, in.view_panes.size() - start);
    const core::Rect& c = content;
    std::int32_t a = (c.w - g) / 2, b = (c.h - g) / 2;
    switch (k) {
        case 1: add(start, c); break;
        case 2:
            add(start, {c.x, c.y, a, c.h});
            add(start + 1, {c.x + a + g, c.y, c.w - g - a, c.h});
            break;
        // The third pane spans the full width below the other two.
        case 3:
            add(start, {c.x, c.y, a, b});
            add(start + 1, {c.x + a + g, c.y, c.w - g - a, b});
            add(start + 2, {c.x, c.y + b + g, c.w, c.h - g - b});
            break;
        default:
            add(start, {c.x, c.y, a, b});
            add(start + 1, {c.x + a + g, c.y, c.w - g - a, b});
            add(start + 2, {c.x, c.y + b + g, a, c.h - g - b});
            add(start + 3, {c.x + a + g, c.y + b + g, c.w - g - a, c.h - g - b});
            break;
    }
    return cards;
}

std::optional<core::Rect> card_header_band(const std::vector<PaneCard>& cards, std::size_t index, const core::Rect& content,
                                     float scale) {
    if (index >= cards.size()) return std::nullopt;
    const core::Rect& c = cards[index].card;
    const core::Rect band{c.x + 1, c.y + 1, c.w - 2, px(card_header, scale) - 1};
    if (band.w <= 0 || band.h <= 0) return std::nullopt;
    if (band.x < content.x || band.y < content.y || band.x + band.w > content.x + content.w ||
        band.y + band.h > content.y + content.h)
        return std::nullopt;
    // The strict comparisons below let cards that merely touch the band's edge pass; only a real
    // overlap hides it.
    for (std::size_t later = index + 1; later < cards.size(); ++later) {
        const core::Rect& o = cards[later].card;
        if (o.x < band.x + band.w && band.x < o.x + o.w && o.y < band.y + band.h && band.y < o.y + o.h)
            return std::nullopt;
    }
    return band;
}

std::optional<Scrollbar> card_scrollbar(const core::Rect& card, std::size_t scrollback, int rows, float scroll, float scale) {
    if (scrollback == 0) return std::nullopt;
    const std::int32_t header = px(card_header, scale), width = px(12, scale), least_thumb = px(14, scale);
    // The track starts one pixel below the header and ends two pixels above the card's bottom
    // edge.
    const std::int32_t top = card.y + header + 1, length = card.h - header - 3;
    if (length < 1 || width < 1) return std::nullopt;
    Scrollbar bar;
    bar.track = {card.x + card.w - width - 1, top, width, length};
    // At least 1, since it is the divisor below; 64 bits keep the sum and the product from
    // overflowing.
    const std::int64_t total = std::max<std::int64_t>(static_cast<std::int64_t>(scrollback) + rows, 1);
    std::int64_t thumb = std::int64_t{std::max(rows, 0)} * length / total;
    // The minimum thumb is itself capped at the track length, because `std::clamp` needs its lower
    // bound not to exceed the upper. With 30 rows, 270 rows of scrollback and a 600 pixel track,
    // the thumb is 60 pixels.
    thumb = std::clamp<std::int64_t>(thumb, std::min(least_thumb, length), length);
    const double back = std::min<double>(static_cast<double>(scrollback), std::max(0.0, double{scroll}));
    // 1 on the live screen, 0 when fully scrolled back. In the example above, 135 rows back gives
    // 0.5 and an offset of 270 of the 540 free pixels.
    const double f = std::clamp((static_cast<double>(scrollback) - back) / static_cast<double>(scrollback), 0.0, 1.0);
    const auto offset = static_cast<std::int32_t>(std::lround(f * static_cast<double>(length - thumb)));
    bar.thumb = {bar.track.x, top + offset, width, static_cast<std::int32_t>(thumb)};
    return bar;
}

float scroll_for_thumb(const Scrollbar& bar, std::size_t scrollback, std::int32_t y, std::int32_t grab) {
    const std::int32_t room = bar.track.h - bar.thumb.h;
    // A thumb filling the track has no travel to divide by, so the position stays at the live
    // screen.
    if (room <= 0 || scrollback == 0) return 0;
    // Inverts the offset computed in `card_scrollbar`: 270 of 540 free pixels gives 0.5, which is
    // 135 of 270 rows back. A pointer beyond either end of the track is held at that end.
    const double f = std::clamp(static_cast<double>(y - grab - bar.track.y) / room, 0.0, 1.0);
    return static_cast<float>(static_cast<double>(scrollback) * (1 - f));
}

std::optional<GridSize> fitted_grid(const core::Rect& text, std::int32_t cell_width, std::int32_t cell_height) {
    if (cell_width <= 0 || cell_height <= 0) return std::nullopt;
    // Compared in 64 bits: twice a huge cell width must not wrap.
    if (text.w < 2 * std::int64_t{cell_width} || text.h < cell_height) return std::nullopt;
    // Partial cells are dropped: 805 pixels at 10 per cell give 80 columns.
    return GridSize{text.w / cell_width, text.h / cell_height};
}

}  // namespace app
