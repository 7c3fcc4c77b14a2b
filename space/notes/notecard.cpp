/*
 * Builds the header data of a note card, paints the card with its text, and maps a point on it
 * back to a text offset. Painting brings the layout in the card cache up to date, settles the
 * scroll position, and then draws only the lines in view. It leaves the text area, scroll and
 * layout in the cache, and the hit test reads them, so a point can be resolved only after a paint
 * has filled them. Header data is made separately from the note's state and handed to the painter
 * as optional input.
 */
#include "space/notes/notecard.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "render/paint.h"

namespace notes {

namespace {

// Turns a size at scale 1 into whole pixels; the rounding is done per call, so sums of scaled
// parts can differ by a pixel from the scaled sum.
std::int32_t scaled(float n, float scale) { return render::round_to_i32(n * scale); }

// Bold is 1 and italic 2, so both give 3; underline is left out because it is drawn as a separate
// bar and needs no face of its own.
std::uint8_t style_bits(const core::Style& style) { return (style.italic ? 2 : 0) | (style.bold ? 1 : 0); }

// f gets one channel as 0 to 255 and must return at most 255, or its result would spill into the
// next channel.
std::uint32_t channel_map(std::uint32_t colour, std::uint32_t (*f)(std::uint32_t)) {
    return f((colour >> 16) & 0xFF) << 16 | f((colour >> 8) & 0xFF) << 8 | f(colour & 0xFF);
}

bool dark(std::uint32_t background) {
    const std::uint32_t r = (background >> 16) & 0xFF, g = (background >> 8) & 0xFF, b = background & 0xFF;
    // The weights add up to 1000, so the limit is a brightness of 128: grey 127 gives 127000 and
    // is dark, grey 128 gives 128000 and is not.
    return 299 * r + 587 * g + 114 * b < 128000;
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t a_weight, std::uint32_t b_weight) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // A weighted mean per channel, rounded down; with weights 1 and 4, channels 0 and 200 give
        // 160. The weights must not both be zero.
        const std::uint32_t c = (((a >> shift) & 0xFF) * a_weight + ((b >> shift) & 0xFF) * b_weight) / (a_weight + b_weight);
        out |= c << shift;
    }
    return out;
}

std::string size_text(std::uint8_t size) { return std::to_string(unsigned(size)); }

}  // namespace

NoteCardModel note_card_model(const NoteText& note, std::string_view owner, std::int64_t pane, core::Rect outer,
                              bool warning, std::string_view wording) {
    NoteCardModel model;
    model.title = "Notes: " + std::string(owner);
    model.pane = pane;
    static const char* const spacing_labels[] = {"1.0", "1.2", "1.5"};
    model.spacing_label = spacing_labels[note.spacing % note_spacings];
    // The warning comes first and hides the saved or unsaved state. In the last branch below, an
    // empty note leaves status_kind at the model's default.
    if (warning) {
        model.status = wording == workspace_wording
                           ? std::string("Can't save the workspace: copy the note, or close again to drop it")
                           : "Note not saved: save " + std::string(wording) + " or clear the note";
        model.status_kind = 2;
    } else if (!note_is_blank(note.text)) {
        model.status = note.dirty ? std::string("Not saved") : "Saved with " + std::string(wording);
        model.status_kind = note.dirty ? 0 : 1;
    } else {
        model.status = "Empty";
    }

    const std::uint64_t start = note.selection_start(), end = note.selection_end();
    // Without a selection the header shows the style the next typed character would get, not that
    // of a neighbouring one.
    if (start == end) {
        const core::Style style = typing_style(note);
        model.bold = style.bold;
        model.italic = style.italic;
        model.underline = style.underline;
        model.highlight = style.colour;
        model.size_label = size_text(effective_size(style, note.size));
    } else {
        const core::SpanList segments = core::pieces(note.runs, start, end);
        // The flags start true and are and-ed over the pieces, so a button shows as on only when
        // the whole selection has that style.
        model.bold = model.italic = model.underline = true;
        bool same_highlight = true, same_size = true;
        for (const core::Span& s : segments) {
            model.bold = model.bold && s.style.bold;
            model.italic = model.italic && s.style.italic;
            model.underline = model.underline && s.style.underline;
            same_highlight = same_highlight && s.style.colour == segments.front().style.colour;
            same_size = same_size && effective_size(s.style, note.size) == effective_size(segments.front().style, note.size);
        }
        // Mixed highlights are shown as 0, the same value as no highlight, whereas mixed sizes get
        // their own label "-".
        model.highlight = same_highlight ? segments.front().style.colour : 0;
        model.size_label = same_size ? size_text(effective_size(segments.front().style, note.size)) : "-";
    }

    // The painter derives its card from the same function, so both agree as long as they are given
    // the same outer area.
    model.inner = note_card_rect(outer);
    return model;
}

core::Rect note_card_rect(const core::Rect& area) {
    // Both sides shrink to four fifths and the rest is split evenly: an area of 1000 by 500 gives
    // a card of 800 by 400, starting 100 across and 50 down.
    const std::int32_t w = area.w * 4 / 5, h = area.h * 4 / 5;
    return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

void paint_note_card(render::Canvas& canvas, NoteFaceCache& faces, const NoteCardInputs& in, const NoteText& note,
                     NoteCardCache& cache) {
    const float s = in.scale;
    const NoteCardColours& colours = in.colours;
    const core::Rect card = note_card_rect(in.area);
    cache.card = card;

    const bool dark_theme = dark(colours.background);
    // On a dark theme each channel is lifted towards white, more so the darker it is: 0 becomes 25
    // and 255 stays 255. A light theme gets a plain white card.
    const std::uint32_t card_colour =
        dark_theme ? channel_map(colours.background, [](std::uint32_t c) { return (c * 46 + 1275) / 51; }) : 0xFFFFFF;
    const std::uint32_t border = mix(colours.text, colours.border, 1, 4);
    render::draw_card(canvas, {card.x, card.y, card.w, card.h}, scaled(14, s), border, card_colour);

    const std::int32_t first_line = card.y + scaled(40, s), second_line = card.y + scaled(80, s);
    const std::int32_t third_line = card.y + card.h - (scaled(40, s) + 2);
    for (std::int32_t y : {first_line, second_line, third_line}) render::fill_rect(canvas, {card.x + 1, y, card.w - 2, 1}, border);
    // The band behind the text keeps its own shade: on a dark theme 0 becomes 12, darker than the
    // card's 25; on a light one each channel goes about halfway to white, so 0 becomes 127.
    const std::uint32_t band_colour =
        dark_theme ? channel_map(colours.background, [](std::uint32_t c) { return c * 243 / 255 + 12; })
                   : channel_map(colours.background, [](std::uint32_t c) { return (c * 128 + 32385) / 255; });
    // The band lies strictly between the second and third line and one pixel inside the card's
    // sides, so it covers neither the lines nor the border.
    const core::Rect band{card.x + 1, second_line + 1, card.w - 2, third_line - second_line - 1};
    render::fill_rect(canvas, {band.x, band.y, band.w, band.h}, band_colour);

    // The header: title and status above, the style at the caret below.
    NoteFace& header_face = faces.face_for(13.0f * s, 0);
    if (in.header) {
        const std::int32_t pad = scaled(20, s);
        const std::int32_t ty = card.y + (scaled(40, s) - header_face.line_height) / 2;
        render::draw_text(canvas, header_face.font, in.header->title, card.x + pad, ty, colours.text, 0);
        // The status is aligned right, so its width has to be measured before its start is known.
        const std::int32_t status_w = render::measure_text(header_face.font, in.header->status);
        render::draw_text(canvas, header_face.font, in.header->status, card.x + card.w - pad - status_w, ty,
                          colours.text, 0);
        std::string tools = std::string(in.header->bold ? "[B]" : " B ") + (in.header->italic ? "[I]" : " I ") +
                            (in.header->underline ? "[U]" : " U ") + "   Size " + in.header->size_label +
                            "   Spacing " + in.header->spacing_label;
        render::draw_text(canvas, header_face.font, tools, card.x + pad, first_line + (scaled(40, s) - header_face.line_height) / 2,
                          colours.text, 0);
    }

    const std::int32_t inset = scaled(20, s);
    const core::Rect area{band.x + inset, band.y + inset, band.w - 2 * inset, band.h - 2 * inset};
    // Stored before the size check so that a card too small for text also makes the hit test give
    // no offset.
    cache.text_area = area;
    if (area.w < 1 || area.h < 1) return;
    // The clip is changed only from here on, so the early return above has nothing to restore.
    const core::Rect old_clip = canvas.clip;
    canvas.clip = render::clip_rect(canvas, {area.x, area.y, area.w, area.h});

    NoteLayoutContext context = notepad_context(note, faces, in.zoom);
    const float base_px = float(note.size) * in.zoom;
    const std::int32_t line_height =
        std::max<std::int32_t>(1, render::round_to_i32(float(faces.line_height(base_px)) * spacing_factor(note.spacing)));
    NotepadLayout& layout = cache.layout;
    if (layout.zoom != in.zoom) layout.stale = true;
    layout.zoom = in.zoom;
    layout.page = area.h;
    // Line height depends on note size, zoom, spacing and the faces, so comparing the rounded
    // result catches a change in any of them that alters it. The stale flag must be set before the
    // refresh below, which acts on it.
    if (cache.line_height != line_height) layout.stale = true;
    if (refresh_notepad_layout(note, layout, faces, area.w)) {
        // The height is recorded only when the refresh reports a new layout, so it describes the
        // layout actually held.
        cache.line_height = line_height;
        ++cache.layouts;
    }
    const NoteLineIndex& index = layout.index;

    const std::int64_t content = index.total_height();
    cache.scroll_range = std::max<std::int64_t>(0, content - area.h);
    if (layout.scroll_to_caret) {
        // The request is used up here, so later paints leave the user's own scrolling alone.
        layout.scroll_to_caret = false;
        const std::size_t line = line_of_offset(index.lines, note.caret);
        // tops has one entry more than there are lines, so line + 1 is valid for the last line
        // too. With a view of 100 at scroll 0, a caret line from 180 to 200 moves the scroll to
        // 100.
        const float top = float(index.tops[line]), bottom = float(index.tops[line + 1]);
        if (top < cache.scroll) cache.scroll = top;
        if (bottom > cache.scroll + float(area.h)) cache.scroll = bottom - float(area.h);
    }
    // Clamping follows the caret step and also pulls the scroll back when the text has become
    // shorter or the card taller.
    cache.scroll = std::clamp(cache.scroll, 0.0f, float(cache.scroll_range));
    const std::int64_t scroll = std::int64_t(std::floor(cache.scroll));

    const std::size_t first = line_at_y(index, scroll);
    const std::uint64_t sel_start = note.selection_start(), sel_end = note.selection_end();
    const std::uint32_t caret_size_units = effective_size(typing_style(note), note.size);
    for (std::size_t i = first; i < index.lines.size(); ++i) {
        const std::int64_t top64 = index.tops[i] - scroll + area.y;
        // Lines lie in order from top to bottom, so the first one below the area ends the loop.
        // The position is kept in 64 bits until then, as a long note can exceed 32.
        if (top64 >= area.y + area.h) break;
        const std::int32_t top = std::int32_t(top64), height = index.heights[i];
        const NoteLine& line = index.lines[i];
        // The baseline of the line's largest face, centred in the spaced height.
        std::uint8_t largest = 0;
        const core::SpanList segments = core::pieces(note.runs, line.start, line.end);
        for (const core::Span& seg : segments) largest = std::max(largest, effective_size(seg.style, note.size));
        // An empty line has no pieces, so the note's base size stands in to place its caret.
        if (segments.empty()) largest = note.size;
        const float largest_px = float(largest) * in.zoom;
        const std::int32_t natural = faces.line_height(largest_px);
        // Runs of different sizes share this baseline. With top 100, height 30, natural height 20
        // and ascent 16 it is 100 + 5 + 16 = 121.
        const std::int32_t baseline = top + (height - natural) / 2 + faces.ascent(largest_px);

        if (sel_start < sel_end && sel_start <= line.end && sel_end > line.start) {
            const float x0 = x_of_offset(note.text, line, std::max(sel_start, line.start), context);
            float x1 = x_of_offset(note.text, line, std::min(sel_end, line.end), context);
            // A selection going on past this line's end gets a small extra strip, which also makes
            // a selected empty line visible.
            if (sel_end > line.end) x1 += float(scaled(4, s));
            render::fill_rounded_rect(canvas, {area.x + render::round_to_i32(x0), top, render::round_to_i32(x1 - x0), height},
                                      0, colours.selection, 90);
        }
        float pen = 0;
        for (const core::Span& seg : segments) {
            const std::uint8_t units = effective_size(seg.style, note.size);
            NoteFace& face = faces.face_for(float(units) * in.zoom, style_bits(seg.style));
            const float seg_x = pen;
            // This first pass only adds up advances: the piece's width must be known to fill its
            // highlight before the glyphs are drawn on top.
            for (std::uint64_t p = seg.start; p < seg.end;) {
                const core::DecodedChar c = core::decode_utf8(note.text, p);
                p += c.length;
                pen += render::cached_glyph(face.font, c.code, false, false).advance;
            }
            // Both edges are rounded from the running position, so one piece's right edge is the
            // next one's left and no gap or overlap appears between highlights.
            const std::int32_t left = area.x + render::round_to_i32(seg_x), right = area.x + render::round_to_i32(pen);
            if (seg.style.colour >= 1 && seg.style.colour <= 7)
                render::fill_rect(canvas, {left, top, right - left, height}, note_highlights[seg.style.colour - 1]);
            // Highlighted text is drawn in black whatever the theme's text colour is.
            const std::uint32_t ink = seg.style.colour >= 1 && seg.style.colour <= 7 ? 0x000000 : colours.text;
            float x = seg_x;
            for (std::uint64_t p = seg.start; p < seg.end;) {
                const core::DecodedChar c = core::decode_utf8(note.text, p);
                p += c.length;
                const render::CachedGlyph& g = render::cached_glyph(face.font, c.code, false, false);
                // A space is not drawn but still moves x forward below, which keeps this pass in
                // step with the measuring one.
                if (c.code != ' ') {
                    const std::int32_t gx = area.x + render::round_to_i32(x) + g.left;
                    // bottom is measured upwards from the baseline, so a descender has a negative
                    // one: baseline 121, bottom -3 and height 10 put the glyph's top at 114.
                    const std::int32_t gy = baseline - g.bottom - std::int32_t(g.height);
                    render::blend_glyph(canvas, g, gx, gy, ink);
                    // Where the face or the glyph has no real bold, the glyph is drawn again a
                    // tenth of the size to the right, at least one pixel: 2 pixels at size 24.
                    if (face.font.synthetic_bold || g.synthetic_bold)
                        render::blend_glyph(canvas, g, gx + std::max<std::int32_t>(1, std::int32_t(face.font.size / 10)), gy, ink);
                }
                x += g.advance;
            }
            if (seg.style.underline) {
                const float px_size = float(units) * in.zoom;
                // Offset and thickness grow with the text but stay at least one pixel; at 28
                // pixels the bar starts 3 below the baseline and is 2 thick.
                const std::int32_t below = std::max(1, render::round_to_i32(px_size * 0.1f));
                const std::int32_t thick = std::max(1, render::round_to_i32(px_size / 14));
                render::fill_rect(canvas, {left, baseline + below, right - left, thick}, colours.text);
            }
        }
        // An offset can be the end of one line and the start of the next; asking line_of_offset
        // picks one of them, so the caret is not drawn twice.
        const bool caret_here = note.caret >= line.start && note.caret <= line.end &&
                                line_of_offset(index.lines, note.caret) == i;
        if (in.caret_shown && caret_here) {
            const float caret_px = float(caret_size_units) * in.zoom;
            // The caret takes its height from the size that would be typed, not from the line's
            // largest text, but stands on the line's baseline.
            const std::int32_t ascent = faces.ascent(caret_px);
            const std::int32_t descent = faces.line_height(caret_px) - ascent;
            const std::int32_t cx = area.x + render::round_to_i32(x_of_offset(note.text, line, note.caret, context));
            render::fill_rect(canvas, {cx, baseline - ascent, std::max(1, render::round_to_i32(s)), ascent + descent},
                              colours.text);
        }
    }

    // track and thumb are updated only when this is true, so they mean something only together
    // with it.
    cache.has_scrollbar = content > area.h;
    if (cache.has_scrollbar) {
        const std::int32_t bar_w = scaled(cache.scrollbar_hot ? 7.0f : 4.0f, s);
        const std::int32_t alpha = cache.scrollbar_hot ? 200 : 120;
        // The thumb is to the track what the view is to the content: a view of 200 over content of
        // 800 gives 50. The minimum keeps it large enough to grab in a long note.
        const std::int64_t length =
            std::clamp<std::int64_t>(std::int64_t(area.h) * area.h / std::max<std::int64_t>(content, 1), scaled(14, s), area.h);
        const float fraction = cache.scroll_range > 0 ? cache.scroll / float(cache.scroll_range) : 0.0f;
        // The thumb travels over the track minus its own length, so it ends flush at full scroll:
        // halfway in that example it starts 75 down.
        const std::int32_t y = area.y + render::round_to_i32(fraction * float(area.h - length));
        const std::int32_t x = card.x + card.w - scaled(6, s) - bar_w;
        cache.track = {x, area.y, bar_w, area.h};
        cache.thumb = {x, y, bar_w, std::int32_t(length)};
        // The bar sits in the margin to the right of the text area, so the text clip has to be
        // lifted before it is drawn.
        canvas.clip = old_clip;
        render::fill_rounded_rect(canvas, {cache.thumb.x, cache.thumb.y, cache.thumb.w, cache.thumb.h}, bar_w / 2,
                                  colours.scrollbar, alpha);
    }
    canvas.clip = old_clip;
}

std::optional<std::uint64_t> note_offset_at(const NoteText& note, NoteCardCache& cache, NoteMetrics& metrics,
                                            std::int32_t x, std::int32_t y) {
    const NotepadLayout& layout = cache.layout;
    // Without a usable layout or a text area of some size there is no line to look up, so no
    // offset is given.
    if (cache.text_area.w <= 0 || cache.text_area.h <= 0 || !layout.usable()) return std::nullopt;
    // Screen position to layout position: y 150 with the area at 100 and scroll 30.5 gives 80.
    // Rounding down matches the whole-pixel scroll used in painting.
    const std::int64_t local_y = std::int64_t(std::floor(float(y - cache.text_area.y) + cache.scroll));
    const NoteLine& line = layout.index.lines[line_at_y(layout.index, local_y)];
    // The layout's own zoom is used, so the widths measured here match the lines as they were
    // broken.
    return offset_at_x(note.text, line, float(x - cache.text_area.x), notepad_context(note, metrics, layout.zoom));
}

}  // namespace notes
