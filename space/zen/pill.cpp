/*
 * Works out where the pill and its orb sit, decides from the panes whether agents are at work, and
 * paints the pill's picture. Nothing here keeps state between calls: pixel sizes come from a UI
 * scale through px, so placement, hit test and painting agree only when the same scale is used for
 * all of them. paint_pill copies the orb into the right end of a transparent buffer and, while
 * hovered, blends the bubble that pill_phrase chose into the space left of it.
 */
#include "space/zen/pill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/fatal.h"
#include "render/builtin.h"
#include "render/canvas.h"
#include "render/ttf.h"
#include "space/zen/orb.h"

namespace zen {

namespace {

// Shown in this order and then from the top again. The entry at index 1 only holds a place:
// pill_phrase puts the caller's text there instead, so that slot must stay second.
constexpr std::array<std::string_view, 20> kPhrases = {
    "Sit back and relax",
    "Claude is still working",
    "Not done yet",
    "Good things take a moment",
    "Take a deep breath",
    "Roll your shoulders back",
    "Sip some water",
    "Rest your eyes for a moment",
    "No need to watch, it's on it",
    "Patience, it's cooking",
    "Unclench your jaw",
    "Look at something far away",
    "Your code is in good hands",
    "A chime will say when it's done",
    "Nothing for you to do yet",
    "Let the thinking happen",
    "Still busy, still going",
    "Breathe in, breathe out",
    "Stand up and stretch a little",
    "Worth the wait",
};
constexpr double kFadeSeconds = 0.35;
constexpr double kBubbleOpacity = 0.62;

// k x scale rounded halves away from zero, saturating to 32 bits.
std::int32_t px(double k, float scale) {
    const double v = std::round(k * scale);
    // Only NaN differs from itself. Clamping would let it through to the cast, whose result would
    // be undefined.
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

PillGeometry pill_geometry(float scale) { return {px(56, scale), px(16, scale), px(340, scale)}; }

PillPoint pill_position(const PillGeometry& g, std::int32_t work_right, std::int32_t work_bottom) {
    return {work_right - g.margin - g.width(), work_bottom - g.margin - g.orb};
}

// Tests the round orb, not its box, so the corners do not count. At scale 1 the radius is 28 and
// the centre lies 340 + 28 = 368 pixels right of the pill's left edge and 28 below its top.
bool orb_hovered(const PillGeometry& g, PillPoint at, std::int32_t x, std::int32_t y) {
    const std::int64_t r = g.orb / 2;
    const std::int64_t dx = x - (std::int64_t{at.x} + g.phrase_area + r), dy = y - (std::int64_t{at.y} + r);
    return dx * dx + dy * dy <= r * r;
}

// The inverse of alert_orb_place at the same scale. A 40-pixel icon at (100, 200) and scale 1
// gives {104, 200, 40, 32}, which that function turns back into a 40-pixel orb at (100, 200).
OrbAnchor alert_icon_anchor(std::int32_t icon_x, std::int32_t icon_y, std::int32_t size, float scale) {
    const std::int32_t dot = px(8, scale);
    return {icon_x + dot / 2, icon_y, size, size - dot};
}

OrbPlace alert_orb_place(const OrbAnchor& anchor, float scale) {
    const std::int32_t dot = px(8, scale);
    const std::int32_t size = dot + anchor.addition;
    // Integer halves: rounded toward zero.
    return {anchor.x - dot / 2, anchor.y + (anchor.band - size) / 2, size};
}

bool agents_working(std::span<const PillPane> panes) {
    bool any = false;
    for (const PillPane& pane : panes) {
        if (!pane.agent_session) continue;
        any = true;
        // A closing pane still counts as a session but cannot hold the result back, so a list of
        // closing panes alone gives true.
        if (!pane.closing && !pane.busy) return false;
    }
    return any;
}

std::string still_working_phrase(std::span<const std::string_view> agents) {
    if (agents.empty()) return "Your agent is still working";
    // Agents are compared by name, so two panes of "Codex" still read "Codex is still working".
    for (std::string_view agent : agents)
        if (agent != agents.front()) return "Your agents are still working";
    return std::string(agents.front()) + " is still working";
}

// The text is a view into kPhrases or into `still_working`, so the caller must keep the latter
// alive while using the result. After 3.6 s, k is 1 and phase 0.1, which gives the second phrase
// at a fade of 0.1 / 0.35, about 0.29.
PillPhrase pill_phrase(double hover_seconds, std::string_view still_working) {
    const double h = std::max(hover_seconds, 0.0);
    const double k = std::floor(h / kPhraseSeconds);
    // The wrap is done on the double, before the cast, so a very long hover cannot overflow the
    // index.
    const auto index = static_cast<std::size_t>(std::fmod(k, double(kPhrases.size())));
    const double phase = h - kPhraseSeconds * k;
    const double fade = std::clamp(std::min(phase, kPhraseSeconds - phase) / kFadeSeconds, 0.0, 1.0);
    return {index == 1 ? still_working : kPhrases[index], fade};
}

render::SizedFont load_pill_font(float scale) {
    auto face = render::parse_face_static(render::builtin::jetbrainsmono_medium_ttf());
    // The next line dereferences the face, so this call must not return.
    if (!face) core::fatal("the built-in font JetBrains Mono Medium is damaged");
    return render::build_sized_font(std::move(*face), 13 * scale);
}

std::vector<std::uint32_t> paint_pill(const PillGeometry& g, double t, bool waiting, double idle_seconds,
                                      std::optional<double> hover_seconds, render::SizedFont& font, float scale,
                                      std::string_view still_working) {
    const std::int32_t width = g.width(), height = g.orb;
    // Negative sizes are raised to 0 first, as they would turn into huge unsigned counts.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), 0);
    if (width <= 0 || height <= 0) return pixels;
    const std::vector<std::uint32_t> orb = render_busy_orb(g.orb, t, waiting, idle_seconds);
    for (std::int32_t y = 0; y < g.orb; ++y)
        std::copy_n(orb.begin() + static_cast<std::ptrdiff_t>(y) * g.orb, g.orb,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + g.phrase_area);
    if (!hover_seconds) return pixels;

    const PillPhrase phrase = pill_phrase(*hover_seconds, still_working);
    // UTF-8 continuation bytes are skipped, which counts characters rather than bytes. Each adds
    // `scale` pixels to the width, the same value handed to draw_text below: 18 characters add 18
    // pixels at scale 1.
    const auto characters = static_cast<float>(
        std::count_if(phrase.text.begin(), phrase.text.end(), [](char b) { return (b & 0xC0) != 0x80; }));
    const std::int32_t text_width =
        static_cast<std::int32_t>(std::lround(static_cast<float>(render::measure_text(font, phrase.text)) + characters * scale));
    const std::int32_t pad_x = px(12, scale), pad_y = px(6, scale);
    const std::int32_t bw = text_width + 2 * pad_x, bh = font.line_height + 2 * pad_y;
    if (bw <= 0 || bh <= 0) return pixels;
    // Text and bubble are drawn in white on separate zeroed buffers, so the low byte of each pixel
    // can be read as coverage.
    std::vector<std::uint32_t> text(static_cast<std::size_t>(bw) * bh, 0), shape(text.size(), 0);
    render::Canvas text_canvas = render::canvas_over(text.data(), bw, bh);
    render::draw_text(text_canvas, font, phrase.text, pad_x, pad_y, 0xFFFFFF, scale);
    render::Canvas shape_canvas = render::canvas_over(shape.data(), bw, bh);
    render::fill_rounded_rect(shape_canvas, {0, 0, bw, bh}, bh / 2, 0xFFFFFF, 255);

    // White text on a black pill at 62 % opacity, faded as a whole.
    const std::int32_t left = std::max(0, g.phrase_area - bw - px(10, scale));
    const std::int32_t top = (g.orb - bh) / 2;
    for (std::int32_t y = 0; y < bh; ++y) {
        const std::int32_t row = top + y;
        if (row < 0 || row >= height) continue;
        for (std::int32_t x = 0; x < bw; ++x) {
            const std::int32_t column = left + x;
            if (column < 0 || column >= g.phrase_area) continue;
            const std::size_t i = static_cast<std::size_t>(y) * bw + x;
            const double c = (text[i] & 0xFF) / 255.0, k = (shape[i] & 0xFF) / 255.0;
            // White text over the black bubble. Bubble alone gives alpha 0.62, stored as 158 with
            // colour 0; half-covered text gives 0.5 + 0.62 * 0.5 = 0.81, stored as 206 with colour
            // 127. Alpha is never below c, so the colour stays within it as premultiplied pixels
            // require.
            const double alpha = c + kBubbleOpacity * k * (1 - c);
            const auto a = static_cast<std::uint32_t>(alpha * 255 * phrase.fade);
            const auto v = static_cast<std::uint32_t>(c * 255 * phrase.fade);
            pixels[static_cast<std::size_t>(row) * width + column] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    }
    return pixels;
}

}  // namespace zen
