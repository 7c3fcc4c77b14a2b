/*
 * Draws a translucent white line around a capsule at the top or bottom screen edge and fades it in
 * while the foreground covers that area. Each update_halo call moves the opacity one step,
 * rebuilds the picture if the shape changed, and presents a faded copy in a popup. Halo keeps
 * picture, window and last presented state between calls, so hiding discards neither picture nor
 * window.
 */
#include "space/zen/halo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plat/popup.h"
#include "plat/present.h"

namespace zen {

namespace {

// sqrt(x² + y²): std::hypot guards against overflow these small values never reach, at several times the cost.
double span_length(double x, double y) { return std::sqrt(x * x + y * y); }

constexpr float kFadeStep = 0.16904962f;  // a 90 ms time constant at 60 steps a second
constexpr float kFadeSnap = 0.01f;
constexpr double kLineOpacity = 0.16;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Distance outside the left shoulder: the shoulder is what lies outside
// the circle of radius S around (c - S, S), and the screen edge above.
double shoulder_distance(double x_from_corner, double py, double s) {
    // Measured from the shoulder's outer tip at (0, 0), negative inside the solid part. With s =
    // 8, the point (8, 0) gives 8 - 11.3 = -3.3, while the circle's centre (0, 8) gives 8.
    // Infinity leaves the caller's min to the body's distance.
    if (py <= s) {
        if (x_from_corner >= 0 && x_from_corner <= s) return s - span_length(x_from_corner, py - s);
        if (x_from_corner < 0) return span_length(x_from_corner, py);
        return kNoLimit;
    }
    return x_from_corner < 0 ? span_length(x_from_corner, py) : kNoLimit;
}

}  // namespace

HaloImage halo_image(const HaloShape& shape) {
    const std::int32_t m = shape.line, s = shape.shoulder, w = shape.width, h = shape.height, r = shape.radius;
    HaloImage image;
    image.width = w + 2 * (m + s + 1);
    image.height = h + m + 1;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    // The capsule's left edge in the image. update_halo repeats this margin and the image size, so
    // they must change together.
    const double c = m + s + 1;
    const double rho = std::min({(h + r) / 2.0, static_cast<double>(r), w / 2.0});
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double qx = std::abs(px - (c + w / 2.0)) - w / 2.0 + rho;
            // The box reaches from -r to h, so its upper rounded corners fall above the image and
            // the sides meet the screen edge straight.
            const double qy = std::abs(py - (h - r) / 2.0) - (h + r) / 2.0 + rho;
            const double d1 = span_length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - rho;
            const double d2 = shoulder_distance(px - (c - s), py, s);
            const double d3 = shoulder_distance(-(px - (c + w + s)), py, s);
            const double d = std::min({d1, d2, d3});
            if (d < -0.5) continue;
            const auto a = static_cast<std::uint32_t>(
                std::lround(std::clamp(std::max(m, 1) + 0.5 - d, 0.0, 1.0) * kLineOpacity * 255));
            const std::int32_t row = shape.bottom ? image.height - 1 - y : y;
            // Equal bytes in all four channels make premultiplied white; full strength is 0.16 *
            // 255, rounded to 41, or 0x29292929.
            image.pixels[static_cast<std::size_t>(row) * image.width + x] = a * 0x01010101u;
        }
    return image;
}

float fade_halo(float current, float target) {
    // Steps shrink with the remaining distance, so the snap ends the fade exactly on its target.
    if (std::abs(target - current) < kFadeSnap) return target;
    return current + (target - current) * kFadeStep;
}

void update_halo(Halo& halo, const HaloShape& shape, std::int32_t capsule_x, std::int32_t window_y,
                 std::int32_t window_bottom) {
    const std::int32_t m = shape.line, s = shape.shoulder;
    const std::int32_t left = capsule_x - (m + s + 1);
    const std::int32_t width = shape.width + 2 * (m + s + 1), height = shape.height + m + 1;
    const std::int32_t top = shape.bottom ? window_bottom - height : window_y;
    halo.target = plat::foreground_covers({left, top, width, height}) ? 1.0f : 0.0f;
    halo.opacity = fade_halo(halo.opacity, halo.target);
    const auto byte = static_cast<std::uint8_t>(std::lround(halo.opacity * 255));
    if (byte == 0) {
        if (halo.shown) hide_halo(halo);
        return;
    }
    if (!halo.shape || *halo.shape != shape) {
        halo.image = halo_image(shape);
        halo.shape = shape;
    }
    if (!halo.window) {
        halo.window = plat::create_popup_window(plat::PopupKind::Halo);
        if (!halo.window) return;
    }
    const Halo::Shown wanted{left, top, width, height, byte};
    if (halo.shown == wanted) return;
    // Scales a copy, since fading the stored picture in place would compound the loss at each
    // step; 41 at byte 128 becomes 20.
    std::vector<std::uint32_t> pixels = halo.image.pixels;
    for (std::uint32_t& p : pixels) {
        std::uint32_t out = 0;
        for (int shift : {0, 8, 16, 24}) out |= ((p >> shift & 0xFF) * byte / 255) << shift;
        p = out;
    }
    if (plat::present_layered(*halo.window, pixels, width, height, plat::ScreenPoint{left, top})) {
        if (!halo.shown) plat::show_popup(*halo.window);  // hidden since made or since hide_halo
        // Recorded only on success, so a failed present is tried again on the next call.
        halo.shown = wanted;
    }
}

void hide_halo(Halo& halo) {
    if (halo.window) plat::hide_popup(*halo.window);
    halo.shown.reset();
    // The next appearance fades in from nothing.
    halo.opacity = 0;
}

}  // namespace zen
