/*
 * Builds an alert's wording and paints its card and its close button into premultiplied pixel
 * buffers, without touching a window. Each mark goes through the same two steps: it is drawn in
 * white on a Layer's scratch buffer, then lay() blends it in its colour over the result and
 * empties the scratch. What is laid later therefore covers what was laid before. The AlertFaces
 * passed in carry the scale, and both pictures take their measures from it, so fonts and geometry
 * agree.
 */
#include "space/zen/alert.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "render/canvas.h"
#include "render/paint.h"

namespace zen {

namespace {

// Colours in this file are 0xRRGGBB without alpha; lay() takes the opacity from the drawn
// coverage.
constexpr std::uint32_t kNeedsYou = 0xFF9F0A;
constexpr std::uint32_t kDone = 0x30C15A;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr char32_t kCheck = 0xE06C;
constexpr char32_t kCross = 0xE1B2;

struct CloseColours {
    std::uint32_t glyph, inner, ring;
};
// By light look, then highlighted.
constexpr CloseColours kCloseColours[2][2] = {
    {{0xC4C4C4, 0x2C2C2E, 0x5E5E60}, {0xFFFFFF, 0x48484A, 0x7A7A7C}},
    {{0x5A5A5A, 0xF7F7F7, 0xBEBEBE}, {0x111111, 0xE2E2E2, 0xA4A4A4}},
};

struct TextColours {
    std::uint32_t title, second, muted;
};
// Named after the look of the card, not of the text: the light card gets dark text.
constexpr TextColours kLight{0x111111, 0x2E2E2E, 0x6E6E6E};
constexpr TextColours kDark{0xF5F5F5, 0xD6D6D6, 0x9A9A9A};

std::int32_t px(float k, float scale) { return static_cast<std::int32_t>(std::lround(k * scale)); }

// Shapes and text are drawn in white on a scratch buffer, then laid over the
// card in their colour with the white as their coverage: the canvas's blends
// keep no alpha of their own.
class Layer {
public:
    // Keeps a reference to the target and sizes the scratch from it here, so the target must
    // already have its final size and must outlive the layer.
    Layer(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height)
        : pixels_(pixels), width_(width), height_(height), scratch_(pixels.size(), 0) {}
    explicit Layer(AlertCard& card) : Layer(card.pixels, card.width, card.height) {}
    render::Canvas canvas() { return render::canvas_over(scratch_.data(), width_, height_); }
    std::vector<std::uint32_t>& scratch() { return scratch_; }
    // Blends the scratch over the target as premultiplied colour. White drawn on zeroed pixels
    // leaves the coverage in each colour channel, so the lowest byte is enough to read it.
    // Coverage 128 in 0xFF9F0A on an empty pixel gives red 128, green 79, blue 5 and alpha 128,
    // that is 0x80804F05. The source share is at most a and the rest at most 255 - a, so no
    // channel can carry into the next.
    void lay(std::uint32_t colour) {
        for (std::size_t i = 0; i < scratch_.size(); ++i) {
            const std::uint32_t a = scratch_[i] & 0xFF;
            if (a == 0) continue;
            const std::uint32_t under = pixels_[i];
            std::uint32_t out = 0;
            for (int shift : {0, 8, 16}) {
                const std::uint32_t src = ((colour >> shift) & 0xFF) * a / 255;
                out |= (src + ((under >> shift) & 0xFF) * (255 - a) / 255) << shift;
            }
            out |= (a + (under >> 24) * (255 - a) / 255) << 24;
            pixels_[i] = out;
        }
        // Without this the next mark would paint this one again in its own colour.
        std::fill(scratch_.begin(), scratch_.end(), 0);
    }

private:
    std::vector<std::uint32_t>& pixels_;
    std::int32_t width_, height_;
    std::vector<std::uint32_t> scratch_;
};

// A disc of `diameter` pixels with its box's top-left at (at, at), as white
// coverage in every channel of the scratch pixels.
void disc_mask(std::vector<std::uint32_t>& scratch, std::int32_t size, double at, double diameter) {
    const double r = diameter / 2, c = at + r;
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            // Measured from the pixel's centre. Coverage falls from full to none over one pixel
            // around the rim: at d = r it is 0.5, stored as 127. Every scratch pixel is
            // overwritten, not blended.
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            const auto v = static_cast<std::uint32_t>(std::clamp(r - d + 0.5, 0.0, 1.0) * 255);
            scratch[static_cast<std::size_t>(y) * size + x] = v << 24 | v << 16 | v << 8 | v;
        }
}

}  // namespace

AlertTexts alert_texts(AlertKind kind, std::string_view agent, std::string_view pane_title,
                       std::optional<std::string_view> space, std::size_t others_waiting) {
    AlertTexts texts;
    texts.title = std::string(agent) + (kind == AlertKind::NeedsYou ? " needs you" : " is done");
    texts.second = std::string(pane_title);
    if (space) texts.second += " \u00b7 " + std::string(*space);
    // The third line is left unset at zero, which also makes the card one line shorter.
    if (others_waiting > 0) texts.third = std::to_string(others_waiting) + " more waiting";
    return texts;
}

AlertFaces load_alert_faces(float scale) {
    // The scale is already in the font sizes passed on. The icon face is taken out of the set
    // first because both icon sizes are built from it.
    render::FontSet set = render::load_font_set(render::load_ui_font(14 * scale, true, false), scale);
    render::SizedFont icons = std::move(set.icons_14);
    // The icon font at 20: the set's face, sized again.
    return AlertFaces{std::move(set.font), render::load_ui_font(13 * scale, false, false),
                      render::build_sized_font(icons.regular, 20 * scale),
                      render::build_sized_font(icons.regular, 11 * scale), scale};
}

// Lays the card out in pixels, icon square at the left and text beside it. At scale 1 the padding
// is 14, the square 38 and the gap 12, so text starts at x = 64 and has 340 - 14 - 64 = 262
// pixels. Only the square, its sign and the text are painted; the rest of the buffer stays
// transparent. The icon's place is filled in even in Zen mode, as the caller puts the orb there.
AlertCard paint_alert_card(AlertFaces& faces, const AlertTexts& texts, AlertKind kind, bool light, bool zen) {
    const float s = faces.scale;
    const std::int32_t w = px(340, s), p = px(14, s), d = px(38, s), g = px(12, s), r = px(9, s), l = px(2, s),
                       n = px(8, s);
    const TextColours colours = light ? kLight : kDark;
    const std::int32_t content = faces.title.line_height + faces.text.line_height + l +
                                 (texts.third ? faces.text.line_height + l : 0);
    // The taller of icon and text sets the height and the other is centred against it, so at scale
    // 1 the card is never lower than 38 + 28 = 66.
    const std::int32_t inner = std::max(d, content);
    AlertCard card;
    card.width = w;
    card.height = inner + 2 * p;
    card.pixels.assign(static_cast<std::size_t>(card.width) * card.height, 0);
    card.icon_x = p;
    card.icon_y = p + (inner - d) / 2;
    card.icon_size = d;
    Layer layer(card);

    if (!zen) {
        const std::uint32_t accent = kind == AlertKind::NeedsYou ? kNeedsYou : kDone;
        render::Canvas c = layer.canvas();
        render::fill_rounded_rect(c, {card.icon_x, card.icon_y, d, d}, r, kWhite, 255);
        // The square must be laid before its sign is drawn, since one lay() has one colour.
        layer.lay(accent);
        c = layer.canvas();
        if (kind == AlertKind::NeedsYou) {
            // An exclamation mark from a bar and a dot, the bar never thinner than 2 pixels. At
            // scale 1 it is 4 wide and 13 + 3 + 4 = 20 high, so it starts 17 right of and 9 below
            // the square's corner.
            const std::int32_t bar = px(4, s) >= 3 ? px(4, s) : 2;
            const std::int32_t bar_height = px(13, s), gap = px(3, s);
            const std::int32_t total = bar_height + gap + bar;
            const std::int32_t x = card.icon_x + (d - bar) / 2, y = card.icon_y + (d - total) / 2;
            render::fill_rounded_rect(c, {x, y, bar, bar_height}, bar / 2, kWhite, 255);
            render::fill_rounded_rect(c, {x, y + bar_height + gap, bar, bar}, bar / 2, kWhite, 255);
        } else {
            std::string check;
            core::append_utf8(check, kCheck);
            const std::int32_t width = render::measure_text(faces.icons, check);
            render::draw_text(c, faces.icons, check, card.icon_x + (d - width) / 2,
                              card.icon_y + (d - faces.icons.line_height) / 2, kWhite, 0);
        }
        layer.lay(kWhite);
    }

    const std::int32_t x = p + d + g;
    const std::int32_t top = p + (inner - content) / 2;
    // Measured before the title is drawn, because the title is cut to end 8 scaled units before
    // "now"; the lines below have the full text width.
    const std::int32_t now_width = render::measure_text(faces.text, "now");
    render::Canvas c = layer.canvas();
    render::draw_text(c, faces.text, "now", w - p - now_width, top + (faces.title.line_height - faces.text.line_height) / 2,
                      kWhite, 0);
    layer.lay(colours.muted);
    c = layer.canvas();
    render::draw_text(c, faces.title, render::fit_with_ellipsis(faces.title, texts.title, w - p - x - (now_width + n)), x,
                      top, kWhite, 0);
    layer.lay(colours.title);
    c = layer.canvas();
    const std::int32_t second_top = top + faces.title.line_height + l;
    render::draw_text(c, faces.text, render::fit_with_ellipsis(faces.text, texts.second, w - p - x), x, second_top,
                      kWhite, 0);
    layer.lay(colours.second);
    if (texts.third) {
        c = layer.canvas();
        render::draw_text(c, faces.text, render::fit_with_ellipsis(faces.text, *texts.third, w - p - x), x,
                          second_top + faces.text.line_height + l, kWhite, 0);
        layer.lay(colours.muted);
    }
    return card;
}

// Three layers from the back: ring, inner disc, cross. At scale 1 the picture is 22 square, with a
// disc of 20 at offset 1 and one of 18 at offset 2. The ring is thus one pixel wide at any scale,
// and a one-pixel border is left around it for the soft edge.
std::vector<std::uint32_t> paint_alert_close_button(AlertFaces& faces, bool highlighted, bool light) {
    const std::int32_t a = px(20, faces.scale), size = a + 2;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0);
    const CloseColours& colours = kCloseColours[light ? 1 : 0][highlighted ? 1 : 0];
    Layer layer(pixels, size, size);
    disc_mask(layer.scratch(), size, 1, a);
    layer.lay(colours.ring);
    disc_mask(layer.scratch(), size, 2, a - 2);
    layer.lay(colours.inner);
    std::string cross;
    core::append_utf8(cross, kCross);
    render::Canvas c = layer.canvas();
    const std::int32_t width = render::measure_text(faces.small_icons, cross);
    render::draw_text(c, faces.small_icons, cross, (size - width) / 2, (size - faces.small_icons.line_height) / 2,
                      kWhite, 0);
    layer.lay(colours.glyph);
    return pixels;
}

}  // namespace zen
