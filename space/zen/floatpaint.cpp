/*
 * Paints a float's header, panel and terminal into a canvas, using the rectangles from
 * layout_float. measure_float comes first, as its widths feed that layout; draw_float then has to
 * use the same faces, or text would not fit its boxes. The terminal's cells are drawn by the
 * callback in FloatPicture. Corners and alpha shape are left to the caller.
 */
#include "space/zen/floatpaint.h"

#include "core/utf8.h"
#include "space/zen/notchpaint.h"

namespace zen {

namespace {

// Private-use code points, which have a picture only in the icon face.
constexpr char32_t kFolderIcon = 0xE0D7;
constexpr char32_t kChevronIcon = 0xE06D;
constexpr char32_t kCrossIcon = 0xE1B2;
constexpr std::uint32_t kOpaque = 0xFF000000;

std::string utf8_of(char32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

// Text whose line is vertically centred on `mid`; its advance.
std::int32_t text_at(render::Canvas& canvas, render::SizedFont& font, std::string_view text, std::int32_t x,
                     std::int32_t mid, std::uint32_t colour) {
    return render::draw_text(canvas, font, text, x, mid - font.line_height / 2, colour, 0);
}

void icon_centred(render::Canvas& canvas, render::SizedFont& icons, char32_t code, std::int32_t cx, std::int32_t mid,
                  std::uint32_t colour) {
    const std::string glyph = utf8_of(code);
    text_at(canvas, icons, glyph, cx - render::measure_text(icons, glyph) / 2, mid, colour);
}

core::Rect rect_of(const core::Rect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

FloatMeasures measure_float(render::FontSet& fonts, const std::string& title, const std::string& label) {
    return {render::measure_text(fonts.medium_12, title), render::measure_text(fonts.medium_13, label),
            render::measure_text(fonts.regular_13, "Kill")};
}

void draw_float(render::Canvas& canvas, const FloatLayout& l, render::FontSet& fonts, const FloatColours& colours,
                const FloatPicture& picture) {
    const auto u = [&](float k) { return float_px(k, l.scale); };
    // Title, chip, icons and "Kill" share this middle line.
    const std::int32_t mid = l.header.h / 2;
    render::fill_rect(canvas, {0, 0, l.width, l.height}, kOpaque | colours.header);

    const std::int32_t title_width = render::measure_text(fonts.medium_12, picture.title);
    text_at(canvas, fonts.medium_12, picture.title, l.title_box.x + (l.title_box.w - title_width) / 2, mid,
            picture.focused ? colours.foreground : colours.muted);

    const std::uint32_t chip_text = picture.focused ? colours.foreground : colours.chip_unfocused;
    if (picture.hovered == kFolderChip)
        render::fill_rounded_rect(canvas, rect_of(l.chip), u(6), kOpaque | colours.highlight, 255);
    icon_centred(canvas, fonts.icons_14, kFolderIcon, l.chip.x + u(8) + u(14) / 2, mid, chip_text);
    const std::int32_t label_x = l.chip.x + u(8) + u(14) + u(6);
    // layout_float sized the chip for at most label_room pixels of label, so a longer one is cut
    // to the same room.
    const std::string label = elide_text(fonts.medium_13, picture.label, l.label_room);
    // The chevron follows the advance of the label as drawn, so it stays next to a shortened one.
    const std::int32_t label_end = label_x + text_at(canvas, fonts.medium_13, label, label_x, mid, chip_text);
    icon_centred(canvas, fonts.icons_14, kChevronIcon, label_end + u(4) + u(14) / 2, mid, chip_text);

    const bool hide_hot = picture.hovered == kHideButton;
    if (hide_hot) render::fill_rounded_rect(canvas, rect_of(l.hide), u(6), kOpaque | colours.highlight, 255);
    icon_centred(canvas, fonts.icons_14, kCrossIcon, l.hide.x + l.hide.w / 2, mid,
                 hide_hot ? colours.foreground : chip_text);

    const bool kill_hot = picture.hovered == kKillButton;
    if (kill_hot) render::fill_rounded_rect(canvas, rect_of(l.kill), u(6), kOpaque | colours.highlight, 255);
    text_at(canvas, fonts.regular_13, "Kill", l.kill.x + u(10), mid, kill_hot ? colours.kill_hover : colours.muted);

    // kOpaque without a colour is black, the background float_terminal_palette gives the terminal,
    // so no seam shows between panel and cells.
    if (l.panel.w > 0 && l.panel.h > 0) render::fill_rounded_rect(canvas, rect_of(l.panel), l.panel_radius, kOpaque, 255);
    if (!picture.terminal || l.text.w <= 0 || l.text.h <= 0) return;
    const core::Rect saved = canvas.clip;
    // Narrowing the clip keeps the callback from painting over the header or the panel's rounded
    // edge; an empty clip skips the call. The old clip is put back for whatever the caller draws
    // next.
    canvas.clip = render::clip_rect(canvas, rect_of(l.text));
    if (canvas.clip.w > 0 && canvas.clip.h > 0) picture.terminal(canvas, l.text);
    canvas.clip = saved;
}

}  // namespace zen
