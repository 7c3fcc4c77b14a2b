// Glyph rasteriser: flattens an outline into polygons and computes each
// pixel's exact covered area by signed-area accumulation along scan lines.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "ui/cff.h"
#include "ui/truetype.h"

namespace quorl {

namespace {

// One curve is halved at most this many times (at most 65,536 points).
constexpr int kMaxFlattenDepth = 16;
// Points of one glyph after flattening; a glyph needing more is drawn empty.
constexpr std::size_t kMaxGlyphPoints = 1 << 20;
// Below this many edges the quicksort hands over to insertion sort.
constexpr std::size_t kSortCutoff = 12;
// Pixel visits of one glyph (each active edge on each row touches the pixels
// it crosses, or the whole row when it leaves the bitmap). A real glyph stays
// far below; a hostile outline whose box lies about its size is drawn empty.
constexpr std::int64_t kMaxRasterWork = std::int64_t{1} << 26;

struct Point {
    float x = 0;
    float y = 0;
};

// One straight side in bitmap space, where y grows downwards. rasterize_glyph stores the upper end
// in (x0, y0), so edges can be sorted by y0 and entered from the top; invert remembers that the
// outline ran the other way, which later becomes the sign of the coverage.
struct Edge {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool invert = false;
};

// An edge as the row loop sees it: fx is its x at the top of the current row, measured from the
// bitmap's left side, and fdx the change per row. fdy is the inverse slope, rows per pixel of x,
// and stays 0 for a vertical edge. sy and ey bound the real edge, because fx may lie on its
// extension above sy.
struct ActiveEdge {
    float fx = 0, fdx = 0, fdy = 0, direction = 0, sy = 0, ey = 0;
};

// Working memory of one thread's rasterisations, kept between glyphs so that
// a glyph allocates nothing once the buffers have grown to its size.
struct Scratch {
    std::vector<Vertex> outline;
    std::vector<Point> points;
    std::vector<int> contour_lengths;
    std::vector<Edge> edges;
    std::vector<float> area;
    std::vector<float> fill;
    std::vector<ActiveEdge> active;

    // A buffer grown past this by one huge glyph is given back afterwards.
    static constexpr std::size_t kKeepBytes = std::size_t{1} << 16;

    template <typename T>
    static void trim(std::vector<T>& v) {
        // clear() would keep the capacity, so the storage is swapped into a temporary and freed
        // with it. The limit is in bytes, not elements: a vector of 8-byte Points keeps room for
        // up to 8,192 of them.
        if (v.capacity() * sizeof(T) > kKeepBytes) std::vector<T>().swap(v);
    }
    void trim_all() {
        trim(outline);
        trim(points);
        trim(contour_lengths);
        trim(edges);
        trim(area);
        trim(fill);
        trim(active);
    }
};

// Being per thread, the buffers need no lock. There is one set per thread, so two rasterisations
// on the same thread must not overlap.
Scratch& thread_scratch() {
    thread_local Scratch scratch;
    return scratch;
}

struct Flattener {
    std::vector<Point>& points;
    std::vector<int>& contour_lengths;
    float flatness = 0;  // squared distance in font units
    bool overflow = false;

    void add(Point p) {
        if (points.size() >= kMaxGlyphPoints) {
            overflow = true;
            return;
        }
        points.push_back(p);
    }

    // m is the curve's point at its middle parameter, and the test compares its squared distance
    // from the chord's middle with flatness. For (0,0), (2,4), (4,0), m is (2,2) and the chord's
    // middle (2,0), giving 4: with a flatness of 12.25 the curve becomes a single line. The start
    // point is not added, since the segment before has already put it in the list.
    void quad(Point p0, Point p1, Point p2, int n) {
        if (n > kMaxFlattenDepth || overflow) return;
        const Point m{(p0.x + 2 * p1.x + p2.x) / 4, (p0.y + 2 * p1.y + p2.y) / 4};
        const float dx = (p0.x + p2.x) / 2 - m.x;
        const float dy = (p0.y + p2.y) / 2 - m.y;
        if (dx * dx + dy * dy > flatness) {
            quad(p0, Point{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, m, n + 1);
            quad(m, Point{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2}, p2, n + 1);
        } else {
            add(p2);
        }
    }

    void cubic(Point p0, Point p1, Point p2, Point p3, int n) {
        if (n > kMaxFlattenDepth || overflow) return;
        auto length = [](Point a, Point b) {
            return std::sqrt(static_cast<double>(b.x - a.x) * (b.x - a.x) +
                             static_cast<double>(b.y - a.y) * (b.y - a.y));
        };
        const auto long_len = static_cast<float>(length(p0, p1) + length(p1, p2) + length(p2, p3));
        const auto short_len = static_cast<float>(length(p0, p3));
        // The polygon through the control points is at least as long as the chord, and the two
        // agree when the curve is straight. For (0,0), (0,3), (4,3), (4,0) the lengths are 10 and
        // 4, so 100 - 16 = 84 is compared with flatness.
        if (long_len * long_len - short_len * short_len > flatness) {
            auto half = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
            const Point p01 = half(p0, p1), p12 = half(p1, p2), p23 = half(p2, p3);
            // Repeated halving splits the curve exactly: m lies on it and is shared by both
            // halves, while a and b become their inner control points. The left half goes first so
            // that points are added in drawing order.
            const Point a = half(p01, p12), b = half(p12, p23), m = half(a, b);
            cubic(p0, p01, a, m, n + 1);
            cubic(m, b, p23, p3, n + 1);
        } else {
            add(p3);
        }
    }
};

// Appends the points of all contours to one list and records how many belong to each, in order, so
// that the caller can walk the list with a running base. A contour's length is known when the next
// move arrives, or after the loop for the last one.
void flatten(const std::vector<Vertex>& outline, Flattener& f) {
    Point current;
    std::size_t contour_start = 0;
    bool recorded = false;
    for (const Vertex& v : outline) {
        const Point end{static_cast<float>(v.x), static_cast<float>(v.y)};
        switch (v.kind) {
        case kVertexMove:
            // The first move has no contour before it to close, so nothing is recorded while the
            // list is empty.
            if (recorded || !f.points.empty()) {
                f.contour_lengths.push_back(static_cast<int>(f.points.size() - contour_start));
                recorded = true;
            }
            contour_start = f.points.size();
            f.add(end);
            break;
        case kVertexLine:
            f.add(end);
            break;
        case kVertexQuad:
            f.quad(current, Point{static_cast<float>(v.cx), static_cast<float>(v.cy)}, end, 0);
            break;
        case kVertexCubic:
            f.cubic(current, Point{static_cast<float>(v.cx), static_cast<float>(v.cy)},
                    Point{static_cast<float>(v.cx1), static_cast<float>(v.cy1)}, end, 0);
            break;
        default:
            continue;  // unknown kinds do not move the current point
        }
        current = end;
    }
    if (!f.points.empty()) f.contour_lengths.push_back(static_cast<int>(f.points.size() - contour_start));
}

// Compares the upper ends and nothing else; edges starting at the same height count as equal.
bool before(const Edge& a, const Edge& b) { return a.y0 < b.y0; }

// Leaves the array nearly sorted, as runs of up to kSortCutoff edges are not touched.
// insertion_sort_edges must follow before the order can be relied on.
void quick_sort_edges(Edge* p, std::size_t n) {
    while (n > kSortCutoff) {
        // Median of three: first, middle and last, moved to the front.
        const std::size_t m = n / 2;
        const bool c01 = before(p[0], p[m]);
        const bool c12 = before(p[m], p[n - 1]);
        // If both comparisons agree, the middle element is already the median. Otherwise the
        // median is one of the ends: for y0 values 1, 9, 5 it is the last, which is swapped into
        // the middle and from there to the front as the pivot.
        if (c01 != c12) {
            const bool c = before(p[0], p[n - 1]);
            const std::size_t z = (c == c12) ? 0 : n - 1;
            std::swap(p[z], p[m]);
        }
        std::swap(p[0], p[m]);

        std::size_t i = 1, j = n - 1;
        // The scans need no bounds test. The pivot at p[0] stops j, and the median choice leaves
        // an edge not below the pivot to stop i. Both also stop at edges equal to the pivot, which
        // keeps the split even when many edges start at the same height.
        for (;;) {
            while (before(p[i], p[0])) ++i;
            while (before(p[0], p[j])) --j;
            if (i >= j) break;
            std::swap(p[i], p[j]);
            ++i;
            --j;
        }
        // Recurse into the smaller side, loop on the larger.
        if (j < n - i) {
            // The recursion takes at most half of the edges, so its depth grows with the logarithm
            // of n even for a bad split.
            quick_sort_edges(p, j);
            p += i;
            n -= i;
        } else {
            quick_sort_edges(p + i, n - i);
            n = j;
        }
    }
}

void insertion_sort_edges(Edge* p, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const Edge t = p[i];
        std::size_t j = i;
        while (j > 0 && before(t, p[j - 1])) {
            p[j] = p[j - 1];
            --j;
        }
        p[j] = t;
    }
}

// Adds one segment, clipped to the edge's y span, to cell x of a row array.
void clip(float* row, int x, const ActiveEdge& e, float xa, float ya, float xb, float yb) {
    // Callers pass ya <= yb. Leaving here on equal heights also keeps the divisions below from
    // dividing by zero.
    if (ya == yb) return;
    if (ya > e.ey || yb < e.sy) return;
    if (ya < e.sy) {
        xa += (xb - xa) * (e.sy - ya) / (yb - ya);
        ya = e.sy;
    }
    if (yb > e.ey) {
        xb += (xb - xa) * (e.ey - yb) / (yb - ya);
        yb = e.ey;
    }
    const auto fx = static_cast<float>(x);
    // A segment at or left of the cell covers it over its full height. This is also how fill cells
    // get their value: accumulate passes an x that is not right of the cell.
    if (xa <= fx && xb <= fx) {
        row[x] += e.direction * (yb - ya);
    } else if (xa >= fx + 1 && xb >= fx + 1) {
        // wholly to the right: nothing here
    } else {
        // The share of the cell right of the segment is one minus its mean distance from the left
        // border. In cell 5, a segment from x 5.2 to 5.6 with height 0.5 and direction 1 adds 0.5
        // * (1 - 0.4) = 0.3.
        row[x] += e.direction * (yb - ya) * (1 - ((xa - fx) + (xb - fx)) / 2);
    }
}

// F has len + 1 cells: fill[x + 1] reaches every pixel right of x. Returns
// the number of pixels visited.
std::int64_t accumulate(float* area, float* fill, int len, const ActiveEdge& e, float top) {
    const float bottom = top + 1;
    // A vertical edge splits one pixel and covers what is right of it. Left of the bitmap it goes
    // into fill[0] and so reaches the whole row; right of the bitmap it has no effect.
    if (e.fdx == 0) {
        const float x0 = e.fx;
        if (x0 < static_cast<float>(len)) {
            if (x0 >= 0) {
                const int x = static_cast<int>(x0);
                clip(area, x, e, x0, top, x0, bottom);
                clip(fill, x + 1, e, x0, top, x0, bottom);
            } else {
                clip(fill, 0, e, x0, top, x0, bottom);
            }
        }
        return 1;
    }

    float x0 = e.fx, dx = e.fdx, dy = e.fdy;
    float xb = x0 + dx;
    float x_top = 0, x_bottom = 0, sy0 = 0, sy1 = 0;
    // x_top and x_bottom are the x values where the edge really enters and leaves the row. With fx
    // 2, fdx 3 and a start half way down the row, x_top is 3.5.
    if (e.sy > top) {
        x_top = x0 + dx * (e.sy - top);
        sy0 = e.sy;
    } else {
        x_top = x0;
        sy0 = top;
    }
    if (e.ey < bottom) {
        x_bottom = x0 + dx * (e.ey - top);
        sy1 = e.ey;
    } else {
        x_bottom = xb;
        sy1 = bottom;
    }
    const auto flen = static_cast<float>(len);
    // The quick path indexes the arrays directly, so both ends must be inside. The sign is tested
    // before the cast because a cast to int turns -0.5 into 0.
    if (x_top >= 0 && x_bottom >= 0 && x_top < flen && x_bottom < flen) {
        if (static_cast<int>(x_top) == static_cast<int>(x_bottom)) {
            const int x = static_cast<int>(x_top);
            const float height = (sy1 - sy0) * e.direction;
            const auto fx = static_cast<float>(x);
            // Trapezoid between the edge and the pixel's right border. From x 4.2 to 4.6 over a
            // full row, area[4] gets (0.8 + 0.4) / 2 = 0.6 and fill[5] gets 1, each times the
            // direction.
            area[x] += height * ((fx + 1 - x_top) + (fx + 1 - x_bottom)) / 2;
            fill[x + 1] += height;
            return 1;
        }
        // Flipping the row upside down changes no pixel's covered area, so the code below can
        // handle one slant.
        if (x_top > x_bottom) {
            // Mirror the row vertically so that the edge runs left to right.
            const float t0 = bottom - (sy1 - top);
            const float t1 = bottom - (sy0 - top);
            sy0 = t0;
            sy1 = t1;
            std::swap(x_top, x_bottom);
            dx = -dx;
            dy = -dy;
            std::swap(x0, xb);
        }
        const int x1 = static_cast<int>(x_top);
        const int x2 = static_cast<int>(x_bottom);
        // The height at which the edge leaves its first pixel. Take top 0, x0 1.5, xb 4.5 and dy
        // 1/3: the border at 2 is crossed at 1/6, so area[1] gets the triangle 1/6 * 0.5 / 2 =
        // 1/24.
        float y_crossing = top + dy * (static_cast<float>(x1) + 1 - x0);
        if (y_crossing > bottom) y_crossing = bottom;
        float y_final = top + dy * (static_cast<float>(x2) - x0);
        float area_sum = e.direction * (y_crossing - sy0);
        area[x1] += area_sum * (static_cast<float>(x1) + 1 - x_top) / 2;
        // Rounding can put the last crossing below the row. It is pulled back and the slope
        // respread over the pixels between, so that their steps still add up to y_final; with no
        // pixel between there is nothing to divide by.
        if (y_final > bottom) {
            y_final = bottom;
            if (x2 > x1 + 1) dy = (y_final - y_crossing) / static_cast<float>(x2 - (x1 + 1));
        }
        const float step = e.direction * dy;
        // area_sum is the edge height left of the pixel, which covers it completely; half a step
        // is the part crossed inside it. In the example pixels 2 and 3 get 1/3 and 2/3.
        for (int x = x1 + 1; x < x2; ++x) {
            area[x] += area_sum + step / 2;
            area_sum += step;
        }
        const auto fx2 = static_cast<float>(x2);
        // The last pixel gets the full height above y_final plus a trapezoid for the rest: 5/6 +
        // 1/6 * 1.5 / 2 = 23/24 in the example. The next line hands the whole height to the pixels
        // further right.
        area[x2] += area_sum + e.direction * (sy1 - y_final) * ((fx2 + 1 - fx2) + (fx2 + 1 - x_bottom)) / 2;
        fill[x2 + 1] += e.direction * (sy1 - sy0);
        return x2 - x1 + 1;
    }

    // The edge leaves the bitmap on this row: cut it at every pixel border.
    for (int x = 0; x < len; ++x) {
        // Y1 and Y2 are the heights where the line meets the pixel's left and right borders. The
        // branches cut the line at the borders it really crosses and pass the pieces from top to
        // bottom, as clip expects. fill is not used here: clip gives a pixel the full height of
        // pieces left of it, so the whole row has to be visited.
        const auto X1 = static_cast<float>(x);
        const float X2 = X1 + 1;
        const float X3 = xb;
        const float Y1 = (X1 - x0) / dx + top;
        const float Y2 = (X2 - x0) / dx + top;
        if (x0 < X1 && X3 > X2) {
            clip(area, x, e, x0, top, X1, Y1);
            clip(area, x, e, X1, Y1, X2, Y2);
            clip(area, x, e, X2, Y2, X3, bottom);
        } else if (X3 < X1 && x0 > X2) {
            clip(area, x, e, x0, top, X2, Y2);
            clip(area, x, e, X2, Y2, X1, Y1);
            clip(area, x, e, X1, Y1, X3, bottom);
        } else if ((x0 < X1 && X3 > X1) || (X3 < X1 && x0 > X1)) {
            clip(area, x, e, x0, top, X1, Y1);
            clip(area, x, e, X1, Y1, X3, bottom);
        } else if ((x0 < X2 && X3 > X2) || (X3 < X2 && x0 > X2)) {
            clip(area, x, e, x0, top, X2, Y2);
            clip(area, x, e, X2, Y2, X3, bottom);
        } else {
            clip(area, x, e, x0, top, X3, bottom);
        }
    }
    return len;
}

// Bitmap origins are kept well inside int so that origin + height cannot wrap.
int floor_to_int(float v) {
    constexpr float kLimit = 1 << 30;
    const float f = std::floor(v);
    // Casting not-a-number to int is undefined, and clamp would let it through, so it is caught
    // first.
    if (std::isnan(f)) return 0;
    return static_cast<int>(std::clamp(f, -kLimit, kLimit));
}

// Written without branches (not-a-number gives 0, 255 and above give 255)
// so that a row's conversion vectorises.
std::uint8_t coverage_byte(float v) {
    // The sign depends on the contour's winding, so the absolute value is taken. Adding a half
    // rounds: 0.5 becomes 127.5 + 0.5 = 128.
    float k = static_cast<float>(static_cast<double>(std::fabs(v)) * 255.0 + 0.5);
    k = k >= 255.0f ? 255.0f : k;
    k = k == k ? k : 0.0f;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(k));
}

}  // namespace

// Draws one glyph into a w by h rectangle of buffer. A size outside the limits, or an outline
// without a move, returns with the buffer untouched; past those checks all pixels of the rectangle
// are written, with zeros if the glyph is too complex.
void rasterize_glyph(const FontInfo& font, std::span<std::uint8_t> buffer, std::size_t offset,
                     std::int32_t w, std::int32_t h, std::int32_t stride, float scale_x,
                     float scale_y, float shift_x, float shift_y, std::uint32_t glyph, float skew) {
    if (w <= 0 || h <= 0 || w > kMaxGlyphBitmapSide || h > kMaxGlyphBitmapSide) return;
    // The rectangle must lie in the buffer: anything else is the caller's bug.
    if (stride < 0 || offset > buffer.size() ||
        (buffer.size() - offset) < static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(stride) +
                                       static_cast<std::size_t>(w)) {
        std::abort();
    }

    Scratch& scratch = thread_scratch();
    // A destructor does the trimming so that it happens on the early returns too.
    struct Trim {
        Scratch& s;
        ~Trim() { s.trim_all(); }
    } trim_after{scratch};

    // For CFF glyphs the outline's run also measures the box.
    GlyphBox cff_box;
    std::vector<Vertex>& outline = scratch.outline;
    if (font.is_cff()) {
        cff_outline(font, glyph, &cff_box, outline);
    } else {
        outline = glyph_outline(font, glyph);
    }
    bool has_move = false;
    for (const Vertex& v : outline) has_move = has_move || v.kind == kVertexMove;
    if (!has_move) return;

    int ix0 = 0, iy0 = 0;
    if (const auto box = font.is_cff() ? std::optional<GlyphBox>(cff_box) : glyph_box(font, glyph)) {
        // Skew moves a point by skew * y, so the leftmost shift occurs at the box's bottom or top.
        // With skew 0.2 and y from -200 to 700 it is min(-40, 140) = -40 font units.
        const float lean = std::fmin(skew * static_cast<float>(box->y0), skew * static_cast<float>(box->y1));
        ix0 = floor_to_int((static_cast<float>(box->x0) + lean) * scale_x + shift_x);
        iy0 = floor_to_int(-static_cast<float>(box->y1) * scale_y + shift_y);
    }

    scratch.points.clear();
    scratch.contour_lengths.clear();
    Flattener f{scratch.points, scratch.contour_lengths};
    const float scale = std::fmin(scale_x, scale_y);
    // A tolerance of 0.35 pixels, converted to font units and squared, as Flattener compares
    // squared lengths. At scale 0.05 it is 7 units, so 49.
    f.flatness = (0.35f / scale) * (0.35f / scale);
    flatten(outline, f);

    std::vector<Edge>& edges = scratch.edges;
    edges.clear();
    if (!f.overflow) {
        edges.reserve(f.points.size() + 1);
        std::size_t base = 0;
        for (const int k : f.contour_lengths) {
            const Point* p = f.points.data() + base;
            // j starts at the last point, which closes the contour without its first point being
            // repeated. A contour of one point compares with itself and is skipped below.
            for (int i = 0, j = k - 1; i < k; j = i++) {
                if (p[j].y == p[i].y) continue;
                Edge e;
                // Font y grows upwards and bitmap y downwards, so the point with the larger font y
                // becomes the upper end a.
                e.invert = p[j].y > p[i].y;
                const Point a = e.invert ? p[j] : p[i];
                const Point b = e.invert ? p[i] : p[j];
                e.x0 = (a.x + skew * a.y) * scale_x + shift_x;
                e.y0 = -a.y * scale_y + shift_y;
                e.x1 = (b.x + skew * b.y) * scale_x + shift_x;
                e.y1 = -b.y * scale_y + shift_y;
                edges.push_back(e);
            }
            base += static_cast<std::size_t>(k);
        }
        quick_sort_edges(edges.data(), edges.size());
        insertion_sort_edges(edges.data(), edges.size());
    }
    Edge sentinel;
    // Appended after sorting to stop the loop that admits edges, which tests no index. With iy0
    // -10 and h 12 it starts at 3, while the last row's bottom is 2.
    sentinel.y0 = static_cast<float>(iy0 + h + 1);
    edges.push_back(sentinel);

    std::vector<float>& area = scratch.area;
    std::vector<float>& fill = scratch.fill;
    area.assign(static_cast<std::size_t>(w), 0.0f);
    fill.assign(static_cast<std::size_t>(w) + 1, 0.0f);
    std::vector<ActiveEdge>& active = scratch.active;  // newest first
    active.clear();
    std::size_t next = 0;
    std::int64_t work = 0;
    for (int j = 0; j < h; ++j) {
        const auto top = static_cast<float>(iy0 + j);
        const float bottom = top + 1;
        std::fill(area.begin(), area.end(), 0.0f);
        std::fill(fill.begin(), fill.end(), 0.0f);

        std::erase_if(active, [top](const ActiveEdge& e) { return e.ey <= top; });
        // next moves forward through the sorted edges, so an edge is admitted once, on the first
        // row whose bottom reaches its start.
        while (edges[next].y0 <= bottom) {
            const Edge& e = edges[next];
            // Points that differ in font units can still round to the same y after scaling, and
            // the slope would then divide by zero.
            if (e.y0 != e.y1) {
                ActiveEdge a;
                const float dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
                // Extends the edge to the top of this row, also when it starts lower. From (10,
                // 3.25) with slope 2, top 3 and ix0 8, fx is 10 - 0.5 - 8 = 1.5; accumulate cuts
                // off the part above sy.
                a.fx = e.x0 + dxdy * (top - e.y0) - static_cast<float>(ix0);
                a.fdx = dxdy;
                a.fdy = dxdy != 0.0f ? 1.0f / dxdy : 0.0f;
                a.direction = e.invert ? 1.0f : -1.0f;
                a.sy = e.y0;
                a.ey = e.y1;
                if (j == 0 && iy0 != 0 && a.ey < top) a.ey = top;
                active.insert(active.begin(), a);
            }
            ++next;
        }
        for (const ActiveEdge& e : active) work += accumulate(area.data(), fill.data(), w, e, top);
        if (work > kMaxRasterWork) {
            // Rows above have been written already, so the whole rectangle is zeroed and no
            // half-drawn glyph remains.
            for (int r = 0; r < h; ++r) {
                std::uint8_t* row = buffer.data() + offset + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride);
                std::fill(row, row + w, std::uint8_t{0});
            }
            return;
        }

        std::uint8_t* row = buffer.data() + offset + static_cast<std::size_t>(j) * static_cast<std::size_t>(stride);
        // The running sum first, then the conversion, which vectorises.
        float sum = 0;
        // sum holds the heights of the edges left of pixel i. A left side adds 1 and the matching
        // right side takes it away again, so pixels beyond the shape return to 0. fill[w] lies
        // past the last pixel and is not read.
        for (int i = 0; i < w; ++i) {
            sum += fill[static_cast<std::size_t>(i)];
            area[static_cast<std::size_t>(i)] += sum;
        }
        for (int i = 0; i < w; ++i) row[i] = coverage_byte(area[static_cast<std::size_t>(i)]);
        // Moves the edges to the top of the next row. This must follow accumulate, and edges
        // admitted later compute fx for their own first row.
        for (ActiveEdge& e : active) e.fx += e.fdx;
    }
}

}  // namespace quorl
