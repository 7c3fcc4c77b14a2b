// Glyph outlines: TrueType glyf records (simple and composite) and, for CFF
// fonts, the charstring interpreter's output.

#include <cmath>
#include <utility>

#include "ui/cff.h"
#include "ui/truetype.h"

namespace quorl {

namespace {

// Composite glyphs may nest and repeat components; these bound the work of
// one outline so that a hostile font cannot recurse or multiply without end.
constexpr int kMaxCompositeDepth = 8;
// Counted over the whole outline, not per composite: the Budget is passed by reference through
// each level of nesting.
constexpr int kMaxComponents = 1024;
constexpr std::size_t kMaxOutlineVertices = 1 << 18;
// Vertices reserved for a CFF outline before its run: most Latin glyphs fit.
constexpr std::size_t kCffOutlineReserve = 64;

// Bits of a simple glyph's flag byte. The x and y halves follow the same scheme, one bit for a
// one-byte delta and one whose meaning depends on it.
constexpr std::uint8_t kOnCurve = 0x01;
constexpr std::uint8_t kXShort = 0x02;
constexpr std::uint8_t kYShort = 0x04;
constexpr std::uint8_t kRepeat = 0x08;
constexpr std::uint8_t kXSame = 0x10;  // or, with kXShort, a positive delta
constexpr std::uint8_t kYSame = 0x20;

// Bits of a composite component's flag word. The ones tested here lie in its low byte, which is
// why composite_outline masks the word with 0xFF.
constexpr std::uint8_t kArgsAreWords = 0x01;
constexpr std::uint8_t kArgsAreXY = 0x02;
constexpr std::uint8_t kHaveScale = 0x08;
constexpr std::uint8_t kMoreComponents = 0x20;
constexpr std::uint8_t kHaveXYScale = 0x40;
constexpr std::uint8_t kHaveTwoByTwo = 0x80;

// Shared by the recursion of one top-level outline. Once spent it stays spent, so each composite
// level that checks it after a component returns gives up too, and the result is empty rather than
// partial.
struct Budget {
    int components = 0;
    std::size_t vertices = 0;  // reserved by simple glyphs so far
    bool spent() const { return components > kMaxComponents || vertices > kMaxOutlineVertices; }
};

struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t flags = 0;
};

// Casting a float outside the target's range is undefined, so the limits are tested first. NaN
// needs its own test because it fails both comparisons. In range the fraction is dropped toward
// zero: -1.7 becomes -1.
std::int16_t saturate16(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);
}

// The sum is taken in 32 bits, so two 16-bit coordinates cannot overflow it. The shift rounds
// down, also below zero: -3 and 0 give -2.
std::int16_t mid(std::int32_t a, std::int32_t b) { return static_cast<std::int16_t>((a + b) >> 1); }

Vertex make(std::uint8_t kind, std::int32_t x, std::int32_t y, std::int32_t cx = 0, std::int32_t cy = 0) {
    return Vertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                  static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy), 0, 0, kind};
}

std::vector<Vertex> outline_of(const FontInfo& font, std::uint32_t glyph, int depth, Budget& budget);

// Needs contours above 0, as outline_of ensures: the last entry of `ends` gives the point count.
// It reads flags, then all x deltas, then all y deltas, and only then turns points into vertices,
// since the three arrays follow one another in the record.
std::vector<Vertex> simple_outline(const FontInfo& font, std::uint64_t g, int contours, Budget& budget) {
    std::vector<std::uint16_t> ends(static_cast<std::size_t>(contours));
    for (int j = 0; j < contours; ++j) {
        ends[j] = font_u16(font, g + 10 + 2 * static_cast<std::uint64_t>(j));
        // Contour ends must rise; anything else describes no shape.
        if (j > 0 && ends[j] <= ends[j - 1]) return {};
    }
    // Contour ends are inclusive point indices, so ends of 3 and 7 mean 8 points.
    const std::size_t n = 1 + static_cast<std::size_t>(ends[contours - 1]);
    // Charged before the point array is allocated, so a spent budget stops the work early. A
    // contour of m points yields at most m + 2 vertices: a move, one for each later point and two
    // to close. Eight points in two contours are charged as 12.
    budget.vertices += n + 2 * static_cast<std::size_t>(contours);
    if (budget.spent()) return {};
    const std::uint64_t instruction_length = font_u16(font, g + 10 + 2 * static_cast<std::uint64_t>(contours));
    // The ten header bytes, the contour ends, the two-byte instruction length and the instructions
    // themselves are skipped; `p` then stands at the first flag byte.
    std::uint64_t p = g + 12 + 2 * static_cast<std::uint64_t>(contours) + instruction_length;

    std::vector<Point> points(n);
    std::uint8_t flags = 0;
    int repeat = 0;
    // A flag with the repeat bit is followed by a count of further points that share it: a count
    // of 3 covers four points. Looping over points keeps a count that runs past the last one from
    // writing outside the array.
    for (Point& point : points) {
        if (repeat > 0) {
            --repeat;
        } else {
            flags = font_u8(font, p++);
            if (flags & kRepeat) repeat = font_u8(font, p++);
        }
        point.flags = flags;
    }
    // Coordinates are stored as deltas from the previous point. A short delta is one unsigned byte
    // with its sign in the flag; otherwise the same bit means no change and no bytes, and its
    // absence a signed 16-bit delta.
    std::int16_t x = 0;
    for (Point& point : points) {
        if (point.flags & kXShort) {
            const int d = font_u8(font, p++);
            x = static_cast<std::int16_t>((point.flags & kXSame) ? x + d : x - d);
        } else if (!(point.flags & kXSame)) {
            x = static_cast<std::int16_t>(x + font_i16(font, p));
            p += 2;
        }
        point.x = x;
    }
    std::int16_t y = 0;
    for (Point& point : points) {
        if (point.flags & kYShort) {
            const int d = font_u8(font, p++);
            y = static_cast<std::int16_t>((point.flags & kYSame) ? y + d : y - d);
        } else if (!(point.flags & kYSame)) {
            y = static_cast<std::int16_t>(y + font_i16(font, p));
            p += 2;
        }
        point.y = y;
    }

    std::vector<Vertex> out;
    out.reserve(n + 2 * static_cast<std::size_t>(contours));
    std::size_t next_move = 0;
    int j = 0;
    bool was_off = false, start_off = false;
    std::int32_t sx = 0, sy = 0, scx = 0, scy = 0, cx = 0, cy = 0;
    // Draws from the last point back to the start. With off-curve points at both ends, two curves
    // are needed, joined at the midpoint of the two controls. It reads the state of the contour
    // being left, so it must run before the next start overwrites sx, sy, scx and scy.
    auto close_contour = [&] {
        if (start_off) {
            if (was_off) out.push_back(make(kVertexQuad, mid(cx, scx), mid(cy, scy), cx, cy));
            out.push_back(make(kVertexQuad, sx, sy, scx, scy));
        } else if (was_off) {
            out.push_back(make(kVertexQuad, sx, sy, cx, cy));
        } else {
            out.push_back(make(kVertexLine, sx, sy));
        }
    };
    auto on_curve = [&](std::size_t i) { return (points[i].flags & kOnCurve) != 0; };

    for (std::size_t i = 0; i < n; ++i) {
        const Point& pt = points[i];
        if (i == next_move) {
            if (i != 0) close_contour();
            const std::size_t contour_end = ends[j];
            start_off = !on_curve(i);
            if (start_off) {
                // A contour of a single off-curve point has no on-curve start.
                if (i + 1 > contour_end) return {};
                scx = pt.x;
                scy = pt.y;
                // Two off-curve points in a row imply an on-curve point halfway: (0,0) and (10,20)
                // start the contour at (5,10). If the second is on the curve it becomes the start
                // and is skipped. The first off-curve point waits in scx, scy for close_contour.
                if (!on_curve(i + 1)) {
                    sx = mid(pt.x, points[i + 1].x);
                    sy = mid(pt.y, points[i + 1].y);
                } else {
                    sx = points[i + 1].x;
                    sy = points[i + 1].y;
                    ++i;
                }
            } else {
                sx = pt.x;
                sy = pt.y;
            }
            out.push_back(make(kVertexMove, sx, sy));
            was_off = false;
            next_move = 1 + contour_end;
            ++j;
        } else if (!on_curve(i)) {
            // The implied on-curve midpoint ends the pending curve; the new point then becomes the
            // control of the next one.
            if (was_off) out.push_back(make(kVertexQuad, mid(cx, pt.x), mid(cy, pt.y), cx, cy));
            cx = pt.x;
            cy = pt.y;
            was_off = true;
        } else {
            out.push_back(was_off ? make(kVertexQuad, pt.x, pt.y, cx, cy) : make(kVertexLine, pt.x, pt.y));
            was_off = false;
        }
    }
    // The loop closes a contour only on meeting the next, so the last is closed here.
    close_contour();
    return out;
}

std::vector<Vertex> composite_outline(const FontInfo& font, std::uint64_t g, int depth, Budget& budget) {
    std::vector<Vertex> out;
    std::uint64_t p = g + 10;
    for (;;) {
        if (++budget.components > kMaxComponents) return {};
        const std::uint8_t flags = static_cast<std::uint8_t>(font_u16(font, p) & 0xFF);
        const std::uint32_t component = font_u16(font, p + 2);
        p += 4;
        float dx = 0, dy = 0;
        if (flags & kArgsAreWords) {
            dx = font_i16(font, p);
            dy = font_i16(font, p + 2);
            p += 4;
        } else {
            dx = static_cast<std::int8_t>(font_u8(font, p));
            dy = static_cast<std::int8_t>(font_u8(font, p + 1));
            p += 2;
        }
        if (!(flags & kArgsAreXY)) dx = dy = 0;  // point matching is not supported

        // Signed fixed point with 14 fraction bits: 16384 reads as 1.0, 8192 as 0.5.
        auto f2dot14 = [&](std::uint64_t at) { return font_i16(font, at) / 16384.0f; };
        float a = 1, b = 0, c = 0, d = 1;
        if (flags & kHaveScale) {
            a = d = f2dot14(p);
            p += 2;
        } else if (flags & kHaveXYScale) {
            a = f2dot14(p);
            d = f2dot14(p + 2);
            p += 4;
        } else if (flags & kHaveTwoByTwo) {
            a = f2dot14(p);
            b = f2dot14(p + 2);
            c = f2dot14(p + 4);
            d = f2dot14(p + 6);
            p += 8;
        }

        std::vector<Vertex> part = outline_of(font, component, depth + 1, budget);
        // Tells an exhausted budget from a component that is merely empty. An empty one, such as a
        // blank glyph or one nested too deep, adds nothing and the loop goes on.
        if (budget.spent()) return {};
        for (Vertex v : part) {
            const float x = v.x, y = v.y, cx = v.cx, cy = v.cy;
            // The control point goes through the same matrix and offset as the end point, so a
            // curve keeps its shape. Results are saturated because scaled components can leave the
            // 16-bit range.
            v.x = saturate16(a * x + c * y + dx);
            v.y = saturate16(b * x + d * y + dy);
            v.cx = saturate16(a * cx + c * cy + dx);
            v.cy = saturate16(b * cx + d * cy + dy);
            out.push_back(v);
        }
        if (!(flags & kMoreComponents)) break;
    }
    return out;
}

std::vector<Vertex> outline_of(const FontInfo& font, std::uint32_t glyph, int depth, Budget& budget) {
    // A component deeper than this is almost surely a cycle; it draws nothing.
    if (depth > kMaxCompositeDepth) return {};
    const std::int32_t g = glyph_offset(font, glyph);
    if (g < 0) return {};
    const std::int16_t contours = font_i16(font, static_cast<std::uint64_t>(g));
    if (contours > 0) return simple_outline(font, static_cast<std::uint64_t>(g), contours, budget);
    if (contours < 0) return composite_outline(font, static_cast<std::uint64_t>(g), depth, budget);
    return {};
}

}  // namespace

// Answers -1 for a glyph out of range, an unknown table format, an empty glyph or an offset too
// large for the signed result. Callers cannot tell these apart and treat them alike, as nothing to
// draw.
std::int32_t glyph_offset(const FontInfo& font, std::uint32_t glyph) {
    if (glyph >= static_cast<std::uint32_t>(font.num_glyphs) || font.index_to_loc_format >= 2) return -1;
    std::uint64_t g1 = 0, g2 = 0;
    if (font.index_to_loc_format == 0) {
        // The short format stores offsets halved: an entry of 100 means 200 bytes into the glyf
        // table.
        g1 = font.glyf + 2 * static_cast<std::uint64_t>(font_u16(font, font.loca + 2 * static_cast<std::uint64_t>(glyph)));
        g2 = font.glyf + 2 * static_cast<std::uint64_t>(font_u16(font, font.loca + 2 * static_cast<std::uint64_t>(glyph) + 2));
    } else {
        g1 = font.glyf + font_u32(font, font.loca + 4 * static_cast<std::uint64_t>(glyph));
        g2 = font.glyf + font_u32(font, font.loca + 4 * static_cast<std::uint64_t>(glyph) + 4);
    }
    // The next entry marks where this glyph ends, so equal offsets mean a record of no length.
    if (g1 == g2 || g1 > 0x7FFFFFFFu) return -1;
    return static_cast<std::int32_t>(g1);
}

// The two font kinds differ on failure: a CFF glyph whose charstring does not run gives a box of
// zeros, a TrueType glyph without a record gives no box. For TrueType the box is read from the
// record's header, without building the outline.
std::optional<GlyphBox> glyph_box(const FontInfo& font, std::uint32_t glyph) {
    if (font.is_cff()) {
        OutlineBuilder bounds;
        bounds.bounds_mode = true;
        if (!run_charstring(font, glyph, bounds)) return GlyphBox{};
        return bounds.box();
    }
    const std::int32_t g = glyph_offset(font, glyph);
    if (g < 0) return std::nullopt;
    const auto at = static_cast<std::uint64_t>(g);
    return GlyphBox{font_i16(font, at + 2), font_i16(font, at + 4), font_i16(font, at + 6),
                    font_i16(font, at + 8)};
}

// The caller's vector is moved into the builder and back, so its storage is reused from glyph to
// glyph. `box` may be null. A failed run leaves an empty outline and a zero box, not the vertices
// made so far.
void cff_outline(const FontInfo& font, std::uint32_t glyph, GlyphBox* box, std::vector<Vertex>& outline) {
    OutlineBuilder builder;
    builder.vertices = std::move(outline);
    builder.vertices.clear();
    builder.vertices.reserve(kCffOutlineReserve);
    const bool ran = run_charstring(font, glyph, builder);
    if (box) *box = ran ? builder.box() : GlyphBox{};
    outline = std::move(builder.vertices);
    if (!ran) outline.clear();
}

std::vector<Vertex> glyph_outline(const FontInfo& font, std::uint32_t glyph) {
    if (font.is_cff()) {
        std::vector<Vertex> outline;
        cff_outline(font, glyph, nullptr, outline);
        return outline;
    }
    // Each top-level glyph starts with a fresh budget at depth 0.
    Budget budget;
    return outline_of(font, glyph, 0, budget);
}

}  // namespace quorl
