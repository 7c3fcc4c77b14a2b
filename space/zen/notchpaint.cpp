/*
 * Draws the notch in two stages: `paint_notch` paints opaque colours, and `notch_image` cuts them
 * to the notch's shape and turns them into premultiplied pixels with alpha. Both must get the same
 * layout. Painting also writes to the state: it rebuilds the hit regions and the tray anchor that
 * pointer events are answered from, and sets `glow_animating`, which keeps frames coming. The
 * running x in `paint_notch` has to repeat the widths that `notch_layout` added up.
 */
#include "space/zen/notchpaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/utf8.h"
#include "space/zen/sprites.h"

namespace zen {

namespace {

constexpr std::uint32_t kButton = 0x1C1C1E;
constexpr std::uint32_t kButtonHover = 0x2E2E31;
constexpr std::uint32_t kBright = 0xF2F2F7;
constexpr std::uint32_t kDim = 0x8E8E93;
constexpr std::uint32_t kCloseHover = 0xFF453A;
constexpr std::uint32_t kCardBorder = 0x3A3A3C;
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr char32_t kTerminalIcon = 0xE20A;
constexpr double kPulseSeconds = 1.6;
constexpr double kLookReach = 120;  // design pixels for a full sideways look

std::string utf8_of(char32_t code) {
    std::string out;
    core::append_utf8(out, code);
    return out;
}

bool hovering(const NotchState& notch, HitKind kind) { return notch.hovered && notch.hovered->kind == kind; }

void blit(render::Canvas& canvas, const Sprite& sprite, std::int32_t x, std::int32_t y) {
    if (sprite.width <= 0) return;
    render::blit_image(canvas, sprite.pixels.data(), sprite.pixels.size(), sprite.width, x, y);
}

void blit_centred(render::Canvas& canvas, const Sprite& sprite, std::int32_t cx, std::int32_t cy) {
    blit(canvas, sprite, cx - sprite.width / 2, cy - sprite.height / 2);
}

// A round button of size b at (x, top) with a two-stroke icon.
void round_button(render::Canvas& canvas, std::int32_t x, std::int32_t top, std::int32_t b, std::uint32_t fill,
                  Segment first, Segment second, double stroke, std::uint32_t colour) {
    // A radius of half the side makes a circle. The strokes are given relative to the button's own
    // corner, from 0 to b, not in canvas coordinates.
    render::fill_rounded_rect(canvas, {x, top, b, b}, b / 2, kOpaque | fill, 255);
    blit(canvas, stroke_icon(b, first, second, stroke, colour), x, top);
}

// Text whose line is vertically centred on `mid`.
std::int32_t text_at(render::Canvas& canvas, render::SizedFont& font, std::string_view text, std::int32_t x,
                     std::int32_t mid, std::uint32_t colour) {
    // The returned width lets `paint_card` find where the title ends.
    return render::draw_text(canvas, font, text, x, mid - font.line_height / 2, colour, 0);
}

// Fills up with zeros but never cuts: 7 with two digits gives "07", 123 stays "123".
std::string padded_number(std::size_t number, int digits) {
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

double face_look(const NotchState& notch, std::int32_t face_centre, float scale) {
    if (!notch.pointer_inside) return 0;
    // From -1 at the far left to 1 at the far right. At scale 1 a pointer 60 pixels to the right
    // of the face gives 0.5, and from 120 pixels on it stays at 1.
    return std::clamp((notch.pointer.x - face_centre) / (kLookReach * scale), -1.0, 1.0);
}

void paint_card(NotchState& notch, render::Canvas& canvas, const NotchLayout& l,
                std::span<const NotchCapsule> capsules, NotchFonts& fonts, const NotchPreview& preview,
                std::optional<core::Rect>& kill) {
    const auto u = [&](float k) { return scaled(l.scale, k); };
    const std::int32_t x = l.card_left, y = l.card_top, w = l.card_width, h = l.card_height;
    render::fill_rounded_rect(canvas, {x, y, w, h}, l.card_radius, kOpaque | kCardBorder, 255);
    // The border is what remains visible of the first rectangle around this smaller one. It is at
    // least one pixel wide at any scale, and the inner radius shrinks by the same amount so that
    // both corners share a centre.
    const std::int32_t inset = std::max<std::int32_t>(static_cast<std::int32_t>(std::lround(l.scale)), 1);
    render::fill_rounded_rect(canvas, {x + inset, y + inset, w - 2 * inset, h - 2 * inset}, l.card_radius - inset,
                              kOpaque | preview.background, 255);

    const std::int32_t header_mid = y + u(4) + u(30) / 2;
    const std::string icon = utf8_of(kTerminalIcon);
    const std::int32_t icon_centre = x + u(6) + u(4) + u(7);
    text_at(canvas, fonts.icons, icon, icon_centre - render::measure_text(fonts.icons, icon) / 2, header_mid, kDim);
    // Counts from 1 in the capsules' order, so the title shows the same number as the chip. It
    // stays 0 when the target isn't among them.
    std::size_t position = 0;
    for (std::size_t i = 0; i < capsules.size(); ++i)
        if (notch.card_target && capsules[i].terminal == *notch.card_target) position = i + 1;
    const std::string title = "Terminal " + padded_number(position, capsule_number_digits(capsules.size()));
    const std::int32_t title_left = icon_centre + u(14);
    const std::int32_t title_end = title_left + text_at(canvas, fonts.title, title, title_left, header_mid, kBright);

    // The header fills from both ends: `right` moves left past what is placed there, and the
    // folder name gets the room that remains after the title.
    std::int32_t right = x + w - u(6) - u(4);
    // Outside Zen mode it stays empty, which tells the caller to record no Kill region.
    kill.reset();
    if (notch.zen) {
        const std::int32_t text_width = render::measure_text(fonts.text, "Kill");
        const core::Rect button{x + w - u(6) - (2 * u(10) + text_width), y + u(4) + u(6) / 2, 2 * u(10) + text_width,
                                  u(30) - u(6)};
        const bool hot = hovering(notch, HitKind::Kill);
        if (hot) render::fill_rounded_rect(canvas, button, u(6), kOpaque | kButtonHover, 255);
        text_at(canvas, fonts.text, "Kill", button.x + u(10), header_mid, hot ? kCloseHover : kDim);
        kill = button;
        right = button.x - u(6);
    }
    const std::int32_t open_width = render::measure_text(fonts.text, "Click to open");
    text_at(canvas, fonts.text, "Click to open", right - open_width, header_mid, kDim);
    // The width of u(24) is held back because the separator in front of the folder name isn't part
    // of what `elide_text` measures.
    const std::int32_t room = right - open_width - title_end - u(24);
    if (room > u(30) && !preview.folder_name.empty()) {
        const std::string folder = elide_text(fonts.text, preview.folder_name, room);
        if (!folder.empty()) text_at(canvas, fonts.text, "  \u00b7  " + folder, title_end, header_mid, kDim);
    }

    const core::Rect box{x + u(6), y + u(4) + u(30) + u(8), w - 2 * u(6), l.preview_height + 2 * u(14)};
    render::fill_rounded_rect(canvas, box, u(14), kOpaque, 255);
    if (preview.draw) {
        // The preview can be narrower than its box, as when the capsule is the wider of the two,
        // so it is centred.
        const core::Rect clip{box.x + (box.w - l.preview_width) / 2, box.y + u(14), l.preview_width,
                                l.preview_height};
        const core::Rect saved = canvas.clip;
        canvas.clip = render::clip_rect(canvas, clip);
        // The preview is drawn from the corner of the full area even if the canvas clip cuts some
        // of it off, so its contents don't shift. The old clip must be put back for the drawing
        // that follows.
        if (canvas.clip.w > 0 && canvas.clip.h > 0) preview.draw(canvas, clip.x, clip.y, l.preview_lines);
        canvas.clip = saved;
    }
}

}  // namespace

// The scale is worked into the font sizes, so a change of scale needs a new set.
NotchFonts load_notch_fonts(float scale) {
    render::FontSet set = render::load_font_set(render::load_ui_font(12 * scale, true, false), scale);
    return NotchFonts{std::move(set.font), render::load_ui_font(12.5f * scale, true, false),
                      render::load_ui_font(12 * scale, false, false), std::move(set.icons_14), scale};
}

std::int32_t notch_digit_width(NotchFonts& fonts, int digits) {
    // Zeros stand in for the digits of any number, which gives all chips one width. A negative
    // count is raised to 0, since as an unsigned size it would become huge.
    return render::measure_text(fonts.number, std::string(static_cast<std::size_t>(std::max(digits, 0)), '0'));
}

// Shortens by one character at a time until the text fits with its ellipsis. When not even the
// ellipsis fits the result is empty, and `paint_card` then leaves the separator out too.
std::string elide_text(render::SizedFont& font, const std::string& text, std::int32_t max_width) {
    if (render::measure_text(font, text) <= max_width) return text;
    std::string prefix = text;
    for (;;) {
        const std::string candidate = prefix + "\u2026";
        if (render::measure_text(font, candidate) <= max_width) return candidate;
        // Must come before the cut below, where the size of an empty string minus one would wrap.
        if (prefix.empty()) return {};
        // One whole character off the end.
        std::size_t cut = prefix.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(prefix[cut]) & 0xC0) == 0x80) --cut;
        prefix.resize(cut);
    }
}

void paint_notch(NotchState& notch, render::Canvas& canvas, const NotchLayout& l,
                 std::span<const NotchCapsule> capsules, NotchFonts& fonts, const NotchPreview* preview, NotchTime now,
                 NotchPoint origin) {
    const auto u = [&](float k) { return scaled(l.scale, k); };
    const double s = l.scale;
    // Regions are pushed again in drawing order below, and `topmost_hit` depends on that order
    // where they overlap.
    notch.hits.clear();
    // Set again only where a glow is drawn, so that `notch_next_wake` can let the notch sleep once
    // nobody waits.
    notch.glow_animating = false;
    const double t = std::chrono::duration<double>(now - notch.created).count();
    // Swings between 0 and 1 every 1.6 s: it is 0.5 at the start, 1 after 0.4 s and 0 after 1.2 s.
    // Chips and chevron share it and so glow in step.
    const double pulse = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / kPulseSeconds);
    const std::int32_t b = l.button;
    const std::int32_t mid = l.capsule_top + l.capsule_height / 2;
    const std::int32_t top = mid - b / 2;
    const double m = 3.5 * s, stroke = 1.7 * s, centre = b / 2.0;

    // Face.
    std::int32_t x = l.capsule_left + u(10);
    const std::int32_t face = u(24);
    const std::int32_t face_centre = x + face / 2;
    double look = face_look(notch, face_centre, l.scale);
    FacePose pose;
    if (notch.gesture.running) {
        const double duration = notch.gesture.glance ? kGlanceSeconds : kBlinkSeconds;
        const double p = std::min(std::chrono::duration<double>(now - notch.gesture.start).count() / duration, 1.0);
        // Rises from 0 to 1 at the middle of the gesture and falls back to 0, so a gesture ends in
        // the pose it started from.
        const double w = std::sin(std::numbers::pi * p);
        // The factor 2.4 with its cap makes the glance hold: the full turn is reached after about
        // 14% of the time and kept until about 86%. It is added to the look towards the pointer,
        // so the sum needs its own limit.
        if (notch.gesture.glance) look = std::clamp(look + notch.gesture.direction * ease_in_out(std::min(2.4 * w, 1.0)), -1.0, 1.0);
        else pose.blink = w;
    } else {
        // At rest the look goes in steps of a sixteenth, so 0.30 becomes 0.3125 and tiny pointer
        // moves often leave the face unchanged.
        look = std::round(16 * look) / 16;
    }
    blit_centred(canvas, face_sprite(face, pose, look), face_centre, mid);
    notch.hits.push_back({x, mid - face / 2, face, face, HitKind::Face, 0});
    // In screen coordinates, hence the window's origin. The menu's point lies just past the
    // capsule on the side away from the screen edge.
    notch.tray_anchor = {origin.x + x, origin.y + (l.bottom ? l.capsule_top - u(6) : l.capsule_top + l.capsule_height + u(6))};
    x += face + u(10);

    if (notch.zen) {
        round_button(canvas, x, top, b, hovering(notch, HitKind::Plus) ? kButtonHover : kButton,
                     {centre - m, centre, centre + m, centre}, {centre, centre - m, centre, centre + m}, stroke, kBright);
        notch.hits.push_back({x, top, b, b, HitKind::Plus, 0});
        x += b + u(10);
    }

    // Terminal chips, sliding in their strip as the page scrolls.
    const int digits = capsule_number_digits(capsules.size());
    if (l.visible >= 1) {
        const std::int32_t strip = x;
        const core::Rect saved = canvas.clip;
        // While the strip slides, chips are partly outside it; without the clip they would be
        // painted over the neighbouring buttons.
        canvas.clip = render::clip_rect(canvas, {strip, l.capsule_top, l.strip_width, l.capsule_height});
        // `smoothed_scroll` counts capsules and may be a fraction: at a pitch of 80 pixels, 1.5
        // shifts the strip by 120.
        const auto shift = static_cast<std::int32_t>(std::lround(l.pitch * notch.smoothed_scroll));
        const std::string icon = utf8_of(kTerminalIcon);
        const std::int32_t icon_width = render::measure_text(fonts.icons, icon);
        for (std::size_t i = 0; i < capsules.size(); ++i) {
            const std::int32_t left = strip + l.pitch * static_cast<std::int32_t>(i) - shift;
            const std::int32_t visible_left = std::max(left, strip);
            const std::int32_t visible_right = std::min(left + l.chip_width, strip + l.strip_width);
            // A chip wholly outside the strip is neither drawn nor clickable, and its glow doesn't
            // count here; the chevron speaks for it below.
            if (visible_right <= visible_left) continue;
            const NotchCapsule& capsule = capsules[i];
            const bool lit = (notch.hovered && notch.hovered->kind == HitKind::Capsule &&
                              notch.hovered->value == capsule.terminal) ||
                             notch.card_open == capsule.terminal || (notch.zen && capsule.shown);
            render::fill_rounded_rect(canvas, {left, top, l.chip_width, b}, b / 2, kOpaque | (lit ? kButtonHover : kButton),
                                      255);
            text_at(canvas, fonts.icons, icon, left + u(10) + u(7) - icon_width / 2, mid, lit ? kBright : kDim);
            text_at(canvas, fonts.number, padded_number(i + 1, digits), left + u(10) + u(14) + u(6), mid, kBright);
            if (capsule.attention) {
                blit_centred(canvas, attention_glow(l.chip_width, b, b / 2.0, pulse, s), left + l.chip_width / 2, mid);
                notch.glow_animating = true;
            }
            // Only the visible part answers the pointer, so a chip sliding out doesn't take clicks
            // meant for the button beside it.
            notch.hits.push_back({visible_left, top, visible_right - visible_left, b, HitKind::Capsule, capsule.terminal});
        }
        canvas.clip = saved;
        x = strip + l.strip_width + u(10);
    }

    if (l.more_than_a_page) {
        const bool last_page = notch.scroll_offset + notch.per_page >= capsules.size();
        // The chevron's tip lies at `centre + c`. On the last page c is negative and it points
        // left, since the next click wraps round to the first page.
        const double c = (last_page ? -1 : 1) * 0.55 * m;
        round_button(canvas, x, top, b, hovering(notch, HitKind::Chevron) ? kButtonHover : kButton,
                     {centre - c, centre - m, centre + c, centre}, {centre - c, centre + m, centre + c, centre}, stroke,
                     kBright);
        bool waiting_elsewhere = false;
        // Goes by `scroll_offset`, the page being scrolled to, and not by the sliding position.
        // With 5 per page and offset 3, a waiting capsule at index 1 or 9 lights the chevron.
        for (std::size_t i = 0; i < capsules.size(); ++i)
            if (capsules[i].attention && (i < notch.scroll_offset || i >= notch.scroll_offset + notch.per_page))
                waiting_elsewhere = true;
        if (waiting_elsewhere) {
            blit_centred(canvas, attention_glow(b, b, b / 2.0, pulse, s), x + b / 2, mid);
            notch.glow_animating = true;
        }
        notch.hits.push_back({x, top, b, b, HitKind::Chevron, 0});
        x += b + u(10);
    }

    const bool close_hot = hovering(notch, HitKind::Close);
    round_button(canvas, x, top, b, close_hot ? kCloseHover : kButton, {centre - m, centre - m, centre + m, centre + m},
                 {centre - m, centre + m, centre + m, centre - m}, stroke, close_hot ? 0xFFFFFF : kBright);
    notch.hits.push_back({x, top, b, b, HitKind::Close, 0});

    if (l.card && preview) {
        std::optional<core::Rect> kill;
        paint_card(notch, canvas, l, capsules, fonts, *preview, kill);
        // A card that is mostly faded takes no clicks, although it is still painted. Kill goes in
        // after the body it lies on, so that it is found first.
        if (l.eased_openness > 0.5) {
            notch.hits.push_back({l.card_left, l.card_top, l.card_width, l.card_height, HitKind::CardBody, 0});
            if (kill && notch.card_target)
                notch.hits.push_back({kill->x, kill->y, kill->w, kill->h, HitKind::Kill, *notch.card_target});
        }
    }
}

// Builds the shape as a grey picture whose value is the coverage, from 0 outside to 255 inside,
// then applies it to `content`. The alpha of `content` is ignored.
std::vector<std::uint32_t> notch_image(const NotchLayout& l, std::span<const std::uint32_t> content) {
    const std::size_t count = static_cast<std::size_t>(l.window_width) * static_cast<std::size_t>(l.window_height);
    std::vector<std::uint32_t> shape(count, 0);
    // Content of another size gives a fully transparent image of the window's size rather than a
    // read past its end.
    if (content.size() != count || count == 0) return shape;
    render::Canvas canvas = render::canvas_over(shape.data(), l.window_width, l.window_height);
    // The capsule runs past the screen edge by its radius, so only its two
    // inner corners are round.
    const std::int32_t capsule_top = l.bottom ? l.capsule_top : l.capsule_top - l.radius;
    render::fill_rounded_rect(canvas, {l.capsule_left, capsule_top, l.capsule_width, l.capsule_height + l.radius},
                              l.radius, 0xFFFFFFFF, 255);
    // One mask serves all four places: it is mirrored for the right side and flipped when the
    // notch sits on the bottom edge.
    Sprite left = shoulder_mask(l.shoulder);
    Sprite right = mirrored(left);
    if (l.bottom) {
        left = flipped(left);
        right = flipped(right);
    }
    const std::int32_t shoulder_top = l.bottom ? l.window_height - l.shoulder : 0;
    const auto put_shoulder = [&](const Sprite& sprite, std::int32_t x0) {
        for (std::int32_t y = 0; y < sprite.height; ++y)
            for (std::int32_t x = 0; x < sprite.width; ++x) {
                const std::int32_t wx = x0 + x, wy = shoulder_top + y;
                if (wx < 0 || wy < 0 || wx >= l.window_width || wy >= l.window_height) continue;
                const std::uint32_t a = sprite.pixels[static_cast<std::size_t>(y) * sprite.width + x] >> 24;
                std::uint32_t& pixel = shape[static_cast<std::size_t>(wy) * l.window_width + wx];
                // The larger value wins, so a shoulder never thins out what is already covered.
                // The multiplication copies the value into all three channels: 0x80 becomes
                // 0x808080.
                pixel = std::max(pixel & 0xFF, a) * 0x010101u;
            }
    };
    put_shoulder(left, l.capsule_left - l.shoulder);
    put_shoulder(right, l.capsule_left + l.capsule_width);
    if (l.card) {
        // The card fades through its coverage alone: at 0.5 it is filled with 128 of 255, while
        // its colours were painted in full.
        const auto openness = static_cast<std::int32_t>(std::lround(l.eased_openness * 255));
        render::fill_rounded_rect(canvas, {l.card_left, l.card_top, l.card_width, l.card_height}, l.card_radius,
                                  0xFFFFFFFF, openness);
        // An invisible bridge keeps the pointer inside between capsule and card.
        const std::int32_t bridge_top = l.bottom ? l.card_top + l.card_height : l.capsule_height;
        for (std::int32_t y = bridge_top; y < bridge_top + l.shoulder && y < l.window_height; ++y)
            for (std::int32_t x = l.capsule_left; x < l.capsule_left + l.capsule_width; ++x) {
                std::uint32_t& pixel = shape[static_cast<std::size_t>(y) * l.window_width + x];
                // Only empty pixels are filled, which leaves the shoulders as they are. A coverage
                // of 1 gives alpha 1 instead of 0, and after the integer division below any
                // channel less than 255 turns to 0.
                if ((pixel & 0xFF) == 0) pixel = 0x010101;
            }
    }
    std::vector<std::uint32_t> image(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t coverage = shape[i] & 0xFF;
        const std::uint32_t c = content[i];
        // Scales each colour by the coverage, as premultiplied alpha requires, so no channel
        // exceeds it. At coverage 128 a channel of 255 becomes 128 and one of 128 becomes 64.
        const auto channel = [&](int shift) { return ((c >> shift & 0xFF) * coverage / 255) << shift; };
        image[i] = coverage << 24 | channel(16) | channel(8) | channel(0);
    }
    return image;
}

}  // namespace zen
