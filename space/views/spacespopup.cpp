/*
 * Lays out, paints and handles the popup that searches the saved spaces and opens one. Painting,
 * geometry and choosing all work on the list from filter_saved_spaces, so a row number is a
 * position in that filtered, sorted list and not in the saved one. Painting returns the hit areas,
 * and a row's number from there is what apply_popup_choice expects, with the query and the saved
 * list unchanged in between. That function closes the popup and hands the space to
 * open_saved_space.
 */
#include "space/views/spacespopup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/text.h"
#include "core/utf8.h"
#include "render/paint.h"

namespace views {

namespace {

// Rounds to the nearest pixel, halves away from zero: 3 at scale 1.5 is 4.5 and becomes 5.
std::int32_t scaled(float value, float scale) { return static_cast<std::int32_t>(std::lround(value * scale)); }

// (a × wa + b × wb) / (wa + wb) per channel.
std::uint32_t mix(std::uint32_t a, std::uint32_t wa, std::uint32_t b, std::uint32_t wb) {
    // Each channel is worked out apart and rounded down, so none spills into its neighbour. With
    // weights 14 and 3, channels 0 and 255 give 765 / 17 = 45.
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / (wa + wb)) << shift;
    }
    return out;
}

}  // namespace

std::vector<std::size_t> filter_saved_spaces(const SavedSpacesPopup& popup, const std::vector<core::Space>& spaces) {
    const std::string query = core::ascii_lower(popup.query);
    std::vector<std::size_t> out;
    // An empty query is found in every name, so the whole list is shown.
    for (std::size_t i = 0; i < spaces.size(); ++i)
        if (core::ascii_lower(spaces[i].name).find(query) != std::string::npos) out.push_back(i);
    // Stable, so names that differ only in ASCII case keep their saved order.
    std::stable_sort(out.begin(), out.end(),
                     [&](std::size_t a, std::size_t b) {
                         return core::ascii_lower(spaces[a].name) < core::ascii_lower(spaces[b].name);
                     });
    return out;
}

// Works in window pixels. The lower bounds are applied last, so in a window too small for the box
// the left and top edges win and the sizes never go below zero.
PopupGeometry popup_geometry(const SavedSpacesPopup& popup, const core::Rect& anchor, std::size_t matches,
                             std::int32_t width, std::int32_t height, float scale) {
    const std::int32_t pad = scaled(4, scale), rh = scaled(32, scale), p = scaled(12, scale), sb = scaled(3, scale);
    PopupGeometry g;
    g.row_height = rh;
    g.first = std::min(popup.scroll, matches);
    g.last = std::min(g.first + popup.rows_per_page, matches);
    const std::int32_t bw = std::max(0, std::min(scaled(240, scale), width - 2));
    // Slides the box left until it fits, one pixel from the edge: at scale 1, an anchor at 700 in
    // a window 800 wide gives 800 - 240 - 1 = 559.
    const std::int32_t x = std::max(1, std::min(anchor.x, width - bw - 1));
    // At least one row, to leave room for the "No saved spaces" line.
    const std::int32_t rows = std::max<std::int32_t>(1, static_cast<std::int32_t>(g.last - g.first));
    // The extra 3 pixels are the top and bottom borders and the line under the search field. At
    // scale 1, eight rows need 8 + 32 × 9 + 3 = 299.
    const std::int32_t h = std::max(0, std::min(2 * pad + rh * (rows + 1) + 3, height - 2));
    const std::int32_t y = std::max(1, std::min(anchor.y + anchor.h + pad, height - h - 1));
    g.box = {x, y, bw, h};
    g.search = {x + pad + 1, y + pad + 1, bw - 2 * pad - 2, rh};
    g.text_x = x + pad + p + 1;
    g.rows_top = y + pad + rh + 2;
    const std::size_t pg = popup.rows_per_page;
    // There is a thumb only when the matches overflow a page, which also keeps the division by
    // matches - pg away from zero.
    if (pg < matches) {
        const std::int32_t track = static_cast<std::int32_t>(g.last - g.first) * rh;
        // The thumb takes the page's share of the track, with a minimum height. At scale 1, 8 of
        // 20 matches give 8 × 256 / 20 = 102; scrolled by 6 of 12, it sits (256 - 102) × 6 / 12 =
        // 77 below the top of the rows.
        const std::int32_t thumb_h = std::max(scaled(14, scale), static_cast<std::int32_t>(pg * track / matches));
        const std::int32_t scroll = static_cast<std::int32_t>(std::min(popup.scroll, matches - pg));
        const std::int32_t top =
            g.rows_top + (track - thumb_h) * scroll / static_cast<std::int32_t>(matches - pg);
        g.thumb = core::Rect{x + bw - sb - pad - 2, top, sb, thumb_h};
    }
    return g;
}

std::vector<PopupHit> paint_saved_spaces_popup(render::Canvas& canvas, render::SizedFont& font,
                                               const SavedSpacesPopup& popup, const std::vector<core::Space>& spaces,
                                               float scale, const PopupColours& colours) {
    // Without an anchor nothing is painted and nothing can be hit.
    if (!popup.anchor) return {};
    const std::vector<std::size_t> rows = filter_saved_spaces(popup, spaces);
    const PopupGeometry g = popup_geometry(popup, *popup.anchor, rows.size(), canvas.area.w, canvas.area.h, scale);
    const std::int32_t pad = scaled(4, scale), p = scaled(12, scale), line = font.line_height;
    const std::uint32_t border = mix(colours.border, 14, colours.text, 3);
    std::vector<PopupHit> hits;

    render::draw_card(canvas, {g.box.x, g.box.y, g.box.w, g.box.h}, p, border, colours.background);
    const std::int32_t text_y = g.box.y + pad + (g.row_height - line) / 2 + 1;
    if (popup.query.empty()) render::draw_text(canvas, font, "Search spaces", g.text_x, text_y, colours.muted, 0);
    render::draw_text(canvas, font, popup.query, g.text_x, text_y, colours.text, 0);
    // A caret past the end of the query is drawn at its end.
    const std::size_t caret = std::min(popup.caret, popup.query.size());
    const std::int32_t caret_x = g.text_x + render::measure_text(font, std::string_view(popup.query).substr(0, caret));
    // At least one pixel wide, so the caret stays visible at small scales.
    render::fill_rect(canvas, {caret_x, text_y, std::max(1, scaled(1, scale)), line}, colours.text);
    hits.push_back({PopupHitKind::Search, g.search, 0});
    render::fill_rect(canvas, {g.box.x + 1, g.box.y + pad + g.row_height + 1, g.box.w - 2, 1}, border);

    // About a tenth of the text colour over the background, since 26 + 229 = 255.
    const std::uint32_t hover = mix(colours.text, 26, colours.background, 229);
    const std::int32_t name_width = g.box.w - 2 * pad - 2 - 2 * p;
    for (std::size_t i = g.first; i < g.last; ++i) {
        const core::Rect row{g.box.x + pad + 1, g.rows_top + static_cast<std::int32_t>(i - g.first) * g.row_height,
                       g.box.w - 2 * pad - 2, g.row_height};
        if (popup.hovered == i) render::fill_rounded_rect(canvas, {row.x, row.y, row.w, row.h}, scaled(8, scale), hover, 255);
        render::draw_text(canvas, font, render::fit_with_ellipsis(font, spaces[rows[i]].name, name_width), g.text_x,
                          row.y + (g.row_height - line) / 2, colours.text, 0);
        // Carries the position in the filtered list, the same number that `hovered` is compared
        // with, and not the index into `spaces`.
        hits.push_back({PopupHitKind::Row, row, i});
    }
    if (g.first == g.last)
        render::draw_text(canvas, font, "No saved spaces", g.text_x, g.rows_top + (g.row_height - line) / 2,
                          colours.muted, 0);
    if (g.thumb) render::fill_rounded_rect(canvas, {g.thumb->x, g.thumb->y, g.thumb->w, g.thumb->h}, g.thumb->w / 2, colours.muted, 120);
    // Added last because it covers the search field and the rows: a lookup that takes the first
    // match finds those before the box.
    hits.push_back({PopupHitKind::Box, g.box, 0});
    return hits;
}

void open_saved_spaces_popup(std::optional<SavedSpacesPopup>& popup, const core::Rect& anchor, std::string query,
                             const SpacesHost& host) {
    SavedSpacesPopup opened;
    opened.anchor = anchor;
    // The caret goes to the end of the query, and its size must be read before the string is moved
    // away. Any popup already open is replaced, its scroll and hover included.
    opened.caret = query.size();
    opened.query = std::move(query);
    popup = std::move(opened);
    host.repaint();
}

std::optional<std::string> apply_popup_choice(SpacesState& state, std::optional<SavedSpacesPopup>& popup,
                                              const std::vector<core::Space>& spaces, std::size_t row,
                                              const SpacesHost& host) {
    if (!popup) return std::nullopt;
    // Taken out and cleared first, so the popup is already gone when the host repaints and the
    // space opens.
    SavedSpacesPopup open = std::move(*popup);
    popup.reset();
    const std::vector<std::size_t> rows = filter_saved_spaces(open, spaces);
    // No such row, for example a choice made while nothing matches: the popup is put back as it
    // was.
    if (row >= rows.size()) {
        popup = std::move(open);
        return std::nullopt;
    }
    // A copy, so the space being opened does not depend on the caller's list while the host's
    // callbacks run.
    const core::Space saved = spaces[rows[row]];
    host.repaint();
    return open_saved_space(state, saved, host);
}

void click_popup_search(std::optional<SavedSpacesPopup>& open, render::SizedFont& font, std::int32_t pointer_x,
                        const core::Rect& field, float scale, const SpacesHost& host) {
    if (!open) return;
    SavedSpacesPopup& popup = *open;
    // Measured from where the text starts, which popup_geometry places the same 12 units inside
    // the search field.
    const std::int32_t x = pointer_x - field.x - scaled(12, scale);
    std::size_t best = 0;
    std::int32_t best_distance = std::abs(x);
    // Tries the end of each character, stepping by whole UTF-8 sequences so the caret never lands
    // inside one. The loop ends only if each decoded length is at least 1.
    for (std::size_t at = 0; at < popup.query.size();) {
        at += core::decode_utf8(popup.query, at).length;
        const std::int32_t distance = std::abs(x - render::measure_text(font, std::string_view(popup.query).substr(0, at)));
        // Strictly nearer, so a tie keeps the earlier position. With ends at 7 and 14 and a click
        // at 10, the distances are 10, 3 and 4, and the caret goes after the first character.
        if (distance < best_distance) {
            best = at;
            best_distance = distance;
        }
    }
    popup.caret = best;
    host.repaint();
}

}  // namespace views
