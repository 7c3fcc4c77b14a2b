#include "space/zen/orb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zen {

namespace {

// sqrt(x² + y²): std::hypot guards against overflow these small values never reach, at several times the cost.
double span_length(double x, double y) { return std::sqrt(x * x + y * y); }

struct Rgb {
    double r, g, b;
};

constexpr std::array<Rgb, 4> kPalette = {{{0.3, 0.95, 1.0}, {0.12, 0.35, 1.0}, {0.45, 0.12, 1.0}, {0.98, 0.25, 0.9}}};

struct Ring {
    double base_angle, speed, minor_ratio, drift, colour_offset;
};
constexpr std::array<Ring, 2> kRings = {{{0.55, 0.3, 0.36, 0.45, 0.0}, {2.3, -0.22, 0.52, -0.35, 0.5}}};

constexpr double kFadeSeconds = 0.7;

Rgb palette_at(double q) {
    double scaled = (q - std::floor(q)) * 4;
    if (scaled >= 4) scaled = 0;
    const double whole = std::floor(scaled);
    const int k = static_cast<int>(whole) % 4;
    const double f = scaled - whole;
    const double g = f * f * (3 - 2 * f);
    const Rgb& a = kPalette[static_cast<std::size_t>(k)];
    const Rgb& b = kPalette[static_cast<std::size_t>((k + 1) % 4)];
    return {a.r + (b.r - a.r) * g, a.g + (b.g - a.g) * g, a.b + (b.b - a.b) * g};
}

std::uint32_t byte_of(double value) { return static_cast<std::uint32_t>(std::clamp(value, 0.0, 1.0) * 255); }

std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

namespace {

// Below e^-14 a band adds nothing a byte can show: its exponential is skipped.
constexpr double kFaintestBand = 14;

// What of the white orb depends on its size alone, worked out once for the
// size last asked for (the pill and the notch ask for the same size frame
// after frame). The field's two plane waves and the highlight split into a
// column part and a row part (sin(a + b) = sin a cos b + cos a sin b,
// e^(a + b) = e^a e^b), and its third wave into the pixel's part and the
// time's, so that a frame costs each pixel one exponential at most.
struct WhiteOrbShape {
    std::int32_t size = 0;
    std::vector<double> sin_u1, cos_u1, sin_u2, cos_u2, glow_u;  // by column
    struct Row {
        std::int32_t first = 0, end = 0;  // the columns inside the disc
        std::size_t at = 0;               // its first pixel in the lists below
    };
    std::vector<Row> rows;
    // By pixel inside the disc, row by row.
    std::vector<double> cover, rim, edge, sin_4z, cos_4z;
};

const WhiteOrbShape& white_orb_shape(std::int32_t size) {
    thread_local WhiteOrbShape shape;
    if (shape.size == size) return shape;
    shape = WhiteOrbShape{};
    shape.size = size;
    const auto n = static_cast<std::size_t>(size);
    const double b = size / 2.0;
    const double h = std::max(size / 40.0, 1.0) * 0.5;
    const double rho = b - h - 0.5;
    for (auto* column : {&shape.sin_u1, &shape.cos_u1, &shape.sin_u2, &shape.cos_u2, &shape.glow_u}) column->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = (static_cast<double>(i) + 0.5 - b) / b;
        shape.sin_u1[i] = std::sin(2.1 * u);
        shape.cos_u1[i] = std::cos(2.1 * u);
        shape.sin_u2[i] = std::sin(-1.7 * u);
        shape.cos_u2[i] = std::cos(-1.7 * u);
        shape.glow_u[i] = std::exp(-14 * (u + 0.3) * (u + 0.3));
    }
    shape.rows.resize(n);
    for (std::int32_t j = 0; j < size; ++j) {
        const double dy = j + 0.5 - b;
        const double v = dy / b;
        WhiteOrbShape::Row& row = shape.rows[static_cast<std::size_t>(j)];
        row.at = shape.cover.size();
        row.first = size;
        for (std::int32_t i = 0; i < size; ++i) {
            const double dx = i + 0.5 - b;
            const double dist = span_length(dx, dy);
            const double cover = std::clamp(b - dist + 0.5, 0.0, 1.0);
            if (cover <= 0) {
                if (row.first < size) break;  // the disc's row has ended
                continue;
            }
            if (row.first == size) row.first = i;
            row.end = i + 1;
            const double u = dx / b;
            const double z = std::sqrt(std::max(1 - u * u - v * v, 0.0));
            shape.cover.push_back(cover);
            shape.rim.push_back(std::clamp(h + 0.5 - std::abs(dist - rho), 0.0, 1.0));
            shape.edge.push_back((1 - z) * (1 - z) * (1 - z));
            shape.sin_4z.push_back(std::sin(4 * z));
            shape.cos_4z.push_back(std::cos(4 * z));
        }
        if (row.first == size) row.first = row.end = 0;
    }
    return shape;
}

}  // namespace

std::vector<std::uint32_t> render_orb(std::int32_t size, double t) {
    if (size <= 0) return {};
    std::vector<std::uint32_t> image(static_cast<std::size_t>(size) * size, 0);
    const WhiteOrbShape& shape = white_orb_shape(size);
    const double b = size / 2.0;
    const double x_time = 0.45 * t;
    const double sin_t3 = std::sin(0.7 * x_time), cos_t3 = std::cos(0.7 * x_time);
    for (std::int32_t j = 0; j < size; ++j) {
        const WhiteOrbShape::Row& row = shape.rows[static_cast<std::size_t>(j)];
        if (row.first >= row.end) continue;
        const double v = (j + 0.5 - b) / b;
        const double row1 = 1.3 * v + x_time, row2 = 3 * v - 1.3 * x_time;
        const double sin_v1 = std::sin(row1), cos_v1 = std::cos(row1), sin_v2 = std::sin(row2), cos_v2 = std::cos(row2);
        const double glow_v = 0.3 * std::exp(-14 * (v + 0.6) * (v + 0.6));
        std::uint32_t* out = image.data() + static_cast<std::size_t>(j) * size;
        std::size_t p = row.at;
        for (std::int32_t i = row.first; i < row.end; ++i, ++p) {
            const auto col = static_cast<std::size_t>(i);
            // The moving wave field, whose zero crossings are the bright bands.
            const double w = (shape.sin_u1[col] * cos_v1 + shape.cos_u1[col] * sin_v1) +
                             0.6 * (shape.sin_u2[col] * cos_v2 + shape.cos_u2[col] * sin_v2) +
                             0.4 * (shape.sin_4z[p] * cos_t3 + shape.cos_4z[p] * sin_t3);
            const double fall = 30 * w * w;
            const double band = fall < kFaintestBand ? std::exp(-fall) : 0.0;
            const double edge = shape.edge[p];
            const double value =
                shape.cover[p] * (shape.glow_u[col] * glow_v + (0.85 * edge + 0.15) * band * 0.45 + 0.55 * edge);
            const std::uint32_t level = byte_of(std::min(std::max(shape.rim[p], value), 1.0));
            out[i] = level << 24 | level << 16 | level << 8 | level;
        }
    }
    return image;
}

std::vector<std::uint32_t> render_busy_orb(std::int32_t size, double t, bool lit, double seconds_lit) {
    if (!lit || size <= 0) return render_orb(size, t);
    std::vector<std::uint32_t> image(static_cast<std::size_t>(size) * size, 0);

    // The inner sphere.
    const std::int32_t d = std::max<std::int32_t>(static_cast<std::int32_t>(std::floor(4.0 * size / 5.0)), 2);
    const double radius = d / 2.0;
    const double t2 = 0.9 * t;
    const double drift = 0.04 * std::sin(0.5 * t2);
    const std::int32_t offset = (size - d) / 2;
    // The two plane waves and the highlight split into a column part and a
    // row part (sin(a + b) = sin a cos b + cos a sin b), so each pixel pays
    // only for what depends on its height on the sphere.
    std::vector<double> sin_u1(static_cast<std::size_t>(d)), cos_u1(sin_u1.size()), sin_u2(sin_u1.size()),
        cos_u2(sin_u1.size()), glow_u(sin_u1.size());
    for (std::int32_t i = 0; i < d; ++i) {
        const double u = (i + 0.5 - radius) / radius;
        sin_u1[static_cast<std::size_t>(i)] = std::sin(2.1 * u);
        cos_u1[static_cast<std::size_t>(i)] = std::cos(2.1 * u);
        sin_u2[static_cast<std::size_t>(i)] = std::sin(-1.7 * u);
        cos_u2[static_cast<std::size_t>(i)] = std::cos(-1.7 * u);
        glow_u[static_cast<std::size_t>(i)] = std::exp(-9 * (u + 0.3) * (u + 0.3));
    }
    for (std::int32_t j = 0; j < d; ++j) {
        const double v = (j + 0.5 - radius) / radius;
        const double row1 = 1.3 * v + t2, row2 = 3 * v - 1.3 * t2;
        const double sin_v1 = std::sin(row1), cos_v1 = std::cos(row1), sin_v2 = std::sin(row2), cos_v2 = std::cos(row2);
        const double glow_v = 0.45 * std::exp(-9 * (v + 0.6) * (v + 0.6));
        for (std::int32_t i = 0; i < d; ++i) {
            const auto col = static_cast<std::size_t>(i);
            const double u = (i + 0.5 - radius) / radius;
            const double r2 = u * u + v * v;
            const double cover = std::clamp((1 - std::sqrt(r2)) * radius + 0.5, 0.0, 1.0);
            if (cover <= 0) continue;
            const double z = std::sqrt(std::max(1 - r2, 0.0));
            const double w = (sin_u1[col] * cos_v1 + cos_u1[col] * sin_v1) +
                             0.6 * (sin_u2[col] * cos_v2 + cos_u2[col] * sin_v2) + 0.4 * std::sin(4 * z + 0.7 * t2);
            const Rgb c = palette_at(0.1 * w + 0.19 * (u + v + 2) + drift);
            const double edge = std::pow(1 - z, 1.6);
            const double f = (0.85 * edge + 0.15) * 1.3 * std::exp(-30 * w * w) + 1.1 * edge + 0.03;
            const double hl = glow_u[col] * glow_v;
            const std::uint32_t red = byte_of(std::clamp(c.r * f + 0.5 * hl, 0.0, 1.0) * cover);
            const std::uint32_t green = byte_of(std::clamp(c.g * f + 0.9 * hl, 0.0, 1.0) * cover);
            const std::uint32_t blue = byte_of(std::clamp(c.b * f + 0.05 + hl, 0.0, 1.0) * cover);
            const std::uint32_t alpha = byte_of(cover);
            const std::int32_t x = offset + i, y = offset + j;
            if (x < size && y < size)
                image[static_cast<std::size_t>(y) * size + x] = alpha << 24 | red << 16 | green << 8 | blue;
        }
    }

    // The two rings; their back halves pass behind the sphere.
    const double major = 0.97 * size / 2.0;
    const double c0 = std::max(size / 40.0, 1.0) * 0.5 + 0.5;
    const double centre = size / 2.0;
    for (std::size_t n = 0; n < kRings.size(); ++n) {
        const Ring& ring = kRings[n];
        const double minor = ring.minor_ratio * major;
        const double theta = ring.base_angle + ring.speed * t;
        const double ct = std::cos(theta), st = std::sin(theta);
        for (std::int32_t j = 0; j < size; ++j)
            for (std::int32_t i = 0; i < size; ++i) {
                const double x = i + 0.5 - centre, y = j + 0.5 - centre;
                const double xr = ct * x + st * y, yr = ct * y - st * x;
                const double f = (xr / major) * (xr / major) + (yr / minor) * (yr / minor) - 1;
                const double gx = 2 * xr / (major * major), gy = 2 * yr / (minor * minor);
                // Most pixels lie off the ring: told apart without the root.
                if (f * f >= c0 * c0 * std::max(gx * gx + gy * gy, 1e-12)) continue;
                const double g = span_length(gx, gy);
                double k = std::clamp(c0 - std::abs(f / std::max(g, 1e-6)), 0.0, 1.0);
                if (k <= 0) continue;
                if (yr < 0 && x * x + y * y < radius * radius) continue;
                const double phi = std::atan2(yr / minor, xr / major) / (2 * std::numbers::pi);
                const Rgb colour = palette_at(ring.colour_offset + phi + 0.1 * t + 0.25 * static_cast<double>(n));
                const double brightness = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * (phi - ring.drift * t));
                k *= 0.8 * brightness * brightness * brightness + 0.2;
                std::uint32_t& pixel = image[static_cast<std::size_t>(j) * size + i];
                const auto add = [&](int shift, double amount) {
                    const std::uint32_t sum =
                        std::min<std::uint32_t>(channel(pixel, shift) + static_cast<std::uint32_t>(amount * 255), 255);
                    return sum << shift;
                };
                pixel = add(24, k) | add(16, colour.r * k) | add(8, colour.g * k) | add(0, colour.b * k);
            }
    }

    // Fading in from the white orb.
    const double a = std::clamp(seconds_lit / kFadeSeconds, 0.0, 1.0);
    if (a >= 1) return image;
    const std::vector<std::uint32_t> white = render_orb(size, t);
    for (std::size_t p = 0; p < image.size(); ++p) {
        std::uint32_t out = 0;
        for (int shift : {0, 8, 16, 24})
            out |= static_cast<std::uint32_t>(channel(image[p], shift) * a + channel(white[p], shift) * (1 - a)) << shift;
        image[p] = out;
    }
    return image;
}

}  // namespace zen
