/*
 * Computes small images pixel by pixel on the CPU. A generator measures the distance from a
 * pixel's centre to a shape, turns it into a coverage from 0 to 1 so that edges come out smooth,
 * and stores the result as premultiplied colour. mirrored() and flipped() rearrange a finished
 * sprite instead, so one shoulder can serve other corners. No state is kept between calls: the
 * same arguments give the same image.
 */
#include "space/zen/sprites.h"

#include <algorithm>
#include <cmath>

namespace zen {

namespace {

// sqrt(x² + y²): std::hypot guards against overflow these small values never reach, at several times the cost.
double span_length(double x, double y) { return std::sqrt(x * x + y * y); }

constexpr std::uint32_t kGlowColour = 0xFF9F0A;

// Alpha and channels are rounded separately from the same clamped coverage, so no channel exceeds
// alpha. 0xFF9F0A at 0.5 gives 0x80805005.
std::uint32_t premultiplied(std::uint32_t rgb, double coverage) {
    const double a = std::clamp(coverage, 0.0, 1.0);
    const auto channel = [&](int shift) {
        return static_cast<std::uint32_t>(std::lround(((rgb >> shift) & 0xFF) * a)) << shift;
    };
    return static_cast<std::uint32_t>(std::lround(a * 255)) << 24 | channel(16) | channel(8) | channel(0);
}

// Signed distance from (x, y) to a rounded box centred at the origin.
double rounded_box_distance(double x, double y, double half_width, double half_height, double radius) {
    // qx and qy are measured from the centre of the corner's circle. With half sizes 10 and radius
    // 3, the edge point (10, 0) gives 3 - 3 = 0, the centre -10 and the square corner (10, 10)
    // about 1.24, outside.
    const double qx = std::abs(x) - half_width + radius;
    const double qy = std::abs(y) - half_height + radius;
    return span_length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double segment_distance(double px, double py, const Segment& s) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    // This is the squared length, which the projection divides by. A segment whose ends coincide
    // takes t = 0 and is measured as a point; clamping t gives strokes round ends.
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / length, 0.0, 1.0) : 0.0;
    return span_length(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

}  // namespace

Sprite shoulder_mask(std::int32_t size) {
    // A negative size gets an empty buffer, and the loops below do not run.
    Sprite sprite{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(size, 0)) * std::max(size, 0))};
    const double s = size;
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            // The added 0.5 puts half coverage on the circle itself. For size 8 the pixel (7, 0)
            // lies about 10.6 from the corner and is opaque; (0, 7) lies 0.7 from it and is clear.
            const double coverage = std::clamp(span_length(x + 0.5, y + 0.5 - s) - s + 0.5, 0.0, 1.0);
            sprite.pixels[static_cast<std::size_t>(y) * size + x] = premultiplied(0, coverage);
        }
    return sprite;
}

Sprite mirrored(const Sprite& sprite) {
    Sprite out = sprite;
    for (std::int32_t y = 0; y < sprite.height; ++y)
        std::reverse(out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * sprite.width,
                     out.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * sprite.width);
    return out;
}

// Rows are read from the source, not from `out`, whose upper rows are already overwritten when the
// lower ones need them.
Sprite flipped(const Sprite& sprite) {
    Sprite out = sprite;
    for (std::int32_t y = 0; y < sprite.height; ++y)
        std::copy_n(sprite.pixels.begin() + static_cast<std::ptrdiff_t>(sprite.height - 1 - y) * sprite.width,
                    sprite.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * sprite.width);
    return out;
}

Sprite face_sprite(std::int32_t face_size, const FacePose& pose, double look) {
    const double f = face_size;
    // A square's diagonal is about 1.414 F, so the face fits at every angle while its scales stay
    // within 1. F = 20 gives a side of 32.
    const std::int32_t side = static_cast<std::int32_t>(std::ceil(1.5 * f)) + 2;
    Sprite sprite{side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side)};
    // A face turned nearly edge-on stays a clear image of the usual size, which also keeps the
    // divisions by the scales below away from zero.
    if (std::abs(pose.x_scale) < 0.03 || std::abs(pose.y_scale) < 0.03) return sprite;
    const double centre = side / 2.0;
    const double c = std::cos(pose.angle), s = std::sin(pose.angle);
    // Distances are measured in the unscaled face; the smaller scale brings them back to roughly
    // image pixels for the edge ramp.
    const double aa = std::min(std::abs(pose.x_scale), std::abs(pose.y_scale));
    const double half = 0.5 * f;
    const double face_radius = std::min(0.5 * f, 0.3 * f);
    const double eye_half_width = 0.075 * f;
    // A shut eye keeps 12% of its height, so it shows as a thin line: for F = 20 the half height
    // goes from 3.2 to 0.384, and the radius shrinks with it.
    const double eye_half_height = (1 - 0.88 * pose.blink) * 0.16 * f;
    const double eye_radius = std::min(eye_half_width, eye_half_height);
    const double eye_x = look * 0.06 * f, eye_y = -0.03 * f;
    for (std::int32_t j = 0; j < side; ++j)
        for (std::int32_t i = 0; i < side; ++i) {
            const double ox = i + 0.5 - centre, oy = j + 0.5 - centre;
            // Maps the image pixel back into the face: the rotation is undone first, then the
            // scale. A negative scale mirrors the face.
            const double x = (c * ox + s * oy) / pose.x_scale;
            const double y = (-s * ox + c * oy) / pose.y_scale;
            const double face = std::clamp(0.5 - rounded_box_distance(x, y, half, half, face_radius) * aa, 0.0, 1.0);
            if (face <= 0) continue;
            double eye = 0;
            for (double side_x : {-0.19 * f, 0.19 * f}) {
                const double d = rounded_box_distance(x - (side_x + eye_x), y - eye_y, eye_half_width, eye_half_height,
                                                      eye_radius);
                eye = std::max(eye, std::clamp(0.5 - d * aa, 0.0, 1.0));
            }
            // White face, black eyes blended over it by their coverage.
            const double white = face * (1 - eye);
            const auto level = static_cast<std::uint32_t>(std::lround(white * 255));
            const auto alpha = static_cast<std::uint32_t>(std::lround(face * 255));
            // The level never exceeds alpha because the eyes can just darken the face. Inside an
            // eye the pixel is 0xFF000000, opaque black rather than a hole.
            sprite.pixels[static_cast<std::size_t>(j) * side + i] = alpha << 24 | level << 16 | level << 8 | level;
        }
    return sprite;
}

Sprite stroke_icon(std::int32_t size, Segment a, Segment b, double stroke, std::uint32_t colour) {
    Sprite sprite{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(size, 0)) * std::max(size, 0))};
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            // The nearer stroke decides, so a crossing is not blended twice. At a stroke of 2,
            // coverage is 1 up to distance 0.5, half at 1 and gone at 1.5.
            const double d = std::min(segment_distance(x + 0.5, y + 0.5, a), segment_distance(x + 0.5, y + 0.5, b));
            const double coverage = std::clamp(stroke / 2 + 0.5 - d, 0.0, 1.0);
            if (coverage > 0) sprite.pixels[static_cast<std::size_t>(y) * size + x] = premultiplied(colour, coverage);
        }
    return sprite;
}

Sprite attention_glow(std::int32_t width, std::int32_t height, double radius, double pulse, double scale) {
    // The margin covers both sides together: 14 at scale 1, so 7 pixels on each side for the halo
    // to fade in.
    const std::int32_t margin = 2 * static_cast<std::int32_t>(std::ceil(7 * scale));
    Sprite sprite{width + margin, height + margin, {}};
    sprite.pixels.assign(static_cast<std::size_t>(sprite.width) * sprite.height, 0);
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    const double cx = sprite.width / 2.0, cy = sprite.height / 2.0;
    for (std::int32_t y = 0; y < sprite.height; ++y)
        for (std::int32_t x = 0; x < sprite.width; ++x) {
            const double d = rounded_box_distance(x + 0.5 - cx, y + 0.5 - cy, width / 2.0, height / 2.0, r);
            // The ring peaks 0.8 scale inside the edge and reaches zero 0.9 scale to either side
            // of that line.
            const double ring = std::clamp(1 - std::abs(d + 0.8 * scale) / (0.9 * scale), 0.0, 1.0);
            // The halo exists just outside the edge, starting at 0.3 for pulse 0 and 0.75 for
            // pulse 1. Taking the larger of ring and halo keeps their overlap from adding up.
            const double halo = d > 0 ? std::exp(-d / (2.6 * scale)) * (0.3 + 0.45 * pulse) : 0.0;
            const double coverage = std::max(ring, halo);
            if (coverage > 0) sprite.pixels[static_cast<std::size_t>(y) * sprite.width + x] = premultiplied(kGlowColour, coverage);
        }
    return sprite;
}

}  // namespace zen
