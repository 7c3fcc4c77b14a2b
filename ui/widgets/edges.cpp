/*
 * Turns an edge and its two ports into a polyline in screen pixels and answers questions about
 * such polylines. route_edge moves both ports from graph to screen space, then picks a straight
 * line, a sampled cubic curve or a rounded orthogonal path. The other functions treat a polyline
 * as a path measured by arc length: edge_label_box uses polyline_length and point_at_length to
 * centre a label, and the two nearest-point queries share one search. Only PolylineWalk keeps a
 * position between calls.
 */
#include "ui/widgets/edges.h"

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

// Segments shorter than this are skipped when walking a polyline.
constexpr float kMinSegment = 0.0001f;
constexpr float kFar = 1e30f;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, float s) { return {a.x * s, a.y * s}; }
float dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
float length(Point a) { return std::sqrt(dot(a, a)); }

bool is_horizontal(const PortGeometry& p) { return std::fabs(p.dir_x) > 0.5f; }
bool is_vertical(const PortGeometry& p) { return std::fabs(p.dir_y) > 0.5f; }

// Replaces each inner corner by a short quadratic curve; corners next to
// segments shorter than 2 pixels stay sharp.
std::vector<Point> round_corners(const std::vector<Point>& sharp, float zoom) {
    const float r_max = 8 * zoom;
    std::vector<Point> out;
    out.reserve(sharp.size() * 5);
    out.push_back(sharp.front());
    for (std::size_t i = 1; i + 1 < sharp.size(); ++i) {
        const Point q = sharp[i - 1], s = sharp[i], n = sharp[i + 1];
        const float before = length(s - q), after = length(n - s);
        // Each corner is cut back by at most half of its shorter neighbour, so the curves at both
        // ends of a segment cannot overlap. Between segments of 36 and 50 pixels at zoom 1, r is
        // min(18, 8) = 8. The test below also keeps a zero-length segment from being used as a
        // divisor.
        const float r = std::min(std::min(before, after) / 2, r_max);
        if (r < 1) {
            out.push_back(s);
            continue;
        }
        const Point a = s + (q - s) * (r / before);
        const Point b = s + (n - s) * (r / after);
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const float u = 1 - t;
            out.push_back(a * (u * u) + s * (2 * u * t) + b * (t * t));
        }
    }
    out.push_back(sharp.back());
    return out;
}

} // namespace

std::vector<Point> bezier_route(Point a, Point da, Point b, Point db, float zoom) {
    const Point d = b - a;
    const float ra = dot(da, d);
    const float rb = dot(db, d);
    const float lowest = std::min(ra, -rb);
    const float dist = length(d);
    // h is how far the control points stand off along the port directions. With a at (0, 0) facing
    // right and b at (200, 0) facing left, ra is 200, rb is -200 and h is 100. The second term
    // keeps a minimum swing when the ports lie mostly sideways of each other.
    float h = std::max(std::max(std::fabs(ra), std::fabs(rb)) / 2, std::min(40 * zoom, dist / 2));
    if (lowest < 0) {
        // One end lies behind the other's port: swing wider, by the sideways offset.
        float side = std::fabs(d.x * da.y - d.y * da.x);
        // For b at (-100, 80) with the same directions and zoom 1, lowest is -100 and side is 80,
        // so h rises from 50 to 20 + 50 = 70.
        h = std::max(h, std::min(side / 4 + std::fabs(lowest) / 2, 160 * zoom));
    }
    float samples = (dist + 2 * h) / 5;
    if (!(samples >= 0)) samples = 0; // NaN from a broken input
    // About one step per 5 pixels of estimated length: (200 + 200) / 5 gives 80 steps and 81
    // points. The upper limit is applied to the float, because converting one too large for size_t
    // is undefined.
    std::size_t n = std::size_t(std::min(samples, float(kMaxCurvePoints - 1)));
    n = std::clamp<std::size_t>(n, kMinCurvePoints - 1, kMaxCurvePoints - 1);

    const Point c1 = a + da * h, c2 = b + db * h;
    std::vector<Point> points;
    points.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const float t = float(i) / float(n), u = 1 - t;
        points.push_back(a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t));
    }
    return points;
}

EdgeRoute route_edge(float zoom, Point pan, const EdgeGeometry& edge, const PortGeometry& output,
                     const PortGeometry& input) {
    EdgeRoute route;
    const Point f = Point{output.x, output.y} * zoom + pan;
    const Point t = Point{input.x, input.y} * zoom + pan;
    const Point df{output.dir_x, output.dir_y}, dt{input.dir_x, input.dir_y};
    const bool out_h = is_horizontal(output), out_v = is_vertical(output);
    const bool in_h = is_horizontal(input), in_v = is_vertical(input);

    // Compared in graph units, so zooming does not change the choice. A straight route leaves bend
    // at none, even when the edge has a bend position.
    if ((out_v && in_v && std::fabs(output.x - input.x) < 0.5f) ||
        (out_h && in_h && std::fabs(output.y - input.y) < 0.5f)) {
        route.points = {f, t};
        return route;
    }
    // A port facing neither way (a zero direction) has no orthogonal route.
    if (!edge.orthogonal || !(out_h || out_v) || !(in_h || in_v)) {
        route.points = bezier_route(f, df, t, dt, zoom);
        return route;
    }

    const float stub = std::max(6.0f, 14 * zoom);
    const Point p1 = f + df * stub, p4 = t + dt * stub;
    std::vector<Point> sharp;
    if (out_h && in_h) {
        // Without a stored bend the middle segment sits halfway: ports at (0, 0) and (100, 50),
        // facing each other at zoom 1 without pan, give p1.x 14, p4.x 86 and x 50. A stored bend
        // gets the same zoom and pan as the ports.
        const float x = edge.has_bend ? pan.x + edge.bend_position * zoom : (p1.x + p4.x) / 2;
        route.bend_start = {x, p1.y};
        route.bend_end = {x, p4.y};
        route.bend = BendOrientation::vertical;
        sharp = {f, p1, route.bend_start, route.bend_end, p4, t};
    } else if (out_v && in_v) {
        const float y = edge.has_bend ? pan.y + edge.bend_position * zoom : (p1.y + p4.y) / 2;
        route.bend_start = {p1.x, y};
        route.bend_end = {p4.x, y};
        route.bend = BendOrientation::horizontal;
        sharp = {f, p1, route.bend_start, route.bend_end, p4, t};
    } else if (out_v) {
        // A vertical and a horizontal port need one corner between the stubs. It takes x from the
        // vertical end and y from the horizontal one, so each leg runs along its port's axis.
        sharp = {f, p1, {p1.x, p4.y}, p4, t};
    } else {
        sharp = {f, p1, {p4.x, p1.y}, p4, t};
    }
    route.points = round_corners(sharp, zoom);
    return route;
}

EdgeLabelBox edge_label_box(Ctx& ctx, float zoom, const EdgeGeometry& edge, std::span<const Point> polyline) {
    EdgeLabelBox box;
    if (edge.label.empty()) return box;
    const float size = ctx.theme.sizes[kTextSm] * ctx.theme.text_scale * zoom;
    if (!(size >= 5)) return box;

    // Measured with the core's size-dependent letter spacing.
    float width = 0;
    std::string_view rest = edge.label;
    for (;;) {
        std::size_t lf = rest.find('\n');
        width = std::max(width, text_width(ctx, kFontRegular, size, rest.substr(0, lf), false));
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    float line_height = size;
    const std::int32_t font = resolve_font(ctx, kFontRegular);
    if (font >= 0) {
        const FontRecord& record = ctx.fonts[std::size_t(font)];
        float face = record.ascent - record.descent;
        if (face > 0) line_height = face * size;
    }

    const float fraction = edge.label_position > 0 ? edge.label_position : 0.5f;
    const Point centre = point_at_length(polyline, fraction * polyline_length(polyline));
    box.present = true;
    box.width = width + 14 * zoom;
    box.height = line_height + 6 * zoom;
    box.x = centre.x - box.width / 2;
    box.y = centre.y - box.height / 2;
    box.font_size = size;
    return box;
}

float polyline_length(std::span<const Point> polyline) {
    float total = 0;
    for (std::size_t i = 1; i < polyline.size(); ++i) total += length(polyline[i] - polyline[i - 1]);
    return total;
}

Point point_at_length(std::span<const Point> polyline, float s) {
    if (polyline.empty()) return {};
    float remaining = std::max(s, 0.0f);
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const Point a = polyline[i - 1], b = polyline[i];
        const float l = length(b - a);
        if (l < kMinSegment) continue;
        if (remaining <= l) return a + (b - a) * (remaining / l);
        remaining -= l;
    }
    return polyline.back();
}

Point PolylineWalk::at(float s) {
    if (line_.empty()) return {};
    const float wanted = std::max(s, 0.0f);
    // The segment that holds the result is not stepped past, so the next length may fall in it
    // too. On (0, 0), (10, 0), (10, 10), at(4) gives (4, 0); at(13) then moves on with passed_ at
    // 10 and gives (10, 3). Segments already passed are not revisited, hence the rule that s may
    // not shrink.
    for (; next_ < line_.size(); ++next_) {
        const Point a = line_[next_ - 1], b = line_[next_];
        const float l = length(b - a);
        if (l < kMinSegment) continue;
        if (wanted - passed_ <= l) return a + (b - a) * ((wanted - passed_) / l);
        passed_ += l;
    }
    return line_.back();
}

namespace {

struct Nearest {
    float distance = kFar;
    float arc = 0;
};

Nearest nearest_on(std::span<const Point> polyline, Point p) {
    Nearest best;
    float before = 0;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const Point a = polyline[i - 1], b = polyline[i];
        const Point ab = b - a;
        const float l2 = dot(ab, ab);
        const float l = std::sqrt(l2);
        // The foot of the perpendicular as a share of the segment, clamped to its ends; a
        // zero-length segment counts as its start point. The strict comparison below keeps the
        // earliest of equally near places.
        const float t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        const float d = length(p - (a + ab * t));
        if (d < best.distance) best = {d, before + t * l};
        before += l;
    }
    return best;
}

} // namespace

float nearest_arc_length(std::span<const Point> polyline, Point p) { return nearest_on(polyline, p).arc; }

float polyline_distance(std::span<const Point> polyline, Point p) {
    // A single point has no segment for nearest_on to visit. An empty polyline gives kFar.
    if (polyline.size() == 1) return length(p - polyline[0]);
    return nearest_on(polyline, p).distance;
}

std::vector<Point> sub_polyline(std::span<const Point> polyline, float start, float end) {
    std::vector<Point> out;
    if (polyline.empty()) return out;
    out.push_back(point_at_length(polyline, start));
    float at = 0;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        at += length(polyline[i] - polyline[i - 1]);
        // Only corners strictly between the two lengths are copied, so neither cut point is
        // doubled. Cutting (0, 0), (10, 0), (10, 10) from 4 to 13 gives (4, 0), (10, 0), (10, 3).
        if (at > start && at < end) out.push_back(polyline[i]);
    }
    out.push_back(point_at_length(polyline, end));
    return out;
}

} // namespace quorl
