/*
 * Reads TrueType and CFF fonts and turns single glyphs into 8-bit coverage bitmaps. parse locates
 * the tables and fills a Face, whose table offsets count from the start of the data. render_glyph
 * then maps the code point through the cmap, loads the outline (load_outline and segments_of for
 * glyf, cff_segments for CFF), measures it, and adds its edges to an accumulation buffer with
 * accumulate_line; a running sum over each row gives the coverage. Font data may be damaged, so
 * offsets are checked before they are read, and a failed lookup ends in glyph 0 or an empty or
 * partial bitmap.
 */
#include "render/ttf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/truetype.h"

namespace render {
namespace {

// Bounds-checked big-endian reads over the font data; a read past the end
// yields nothing.
struct Reader {
    std::span<const std::uint8_t> d;

    // Compares against what is left after `at` rather than adding, so a huge offset cannot wrap
    // round: with 12 bytes, at = 10 and n = 4 fail because only 2 remain.
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= d.size() && n <= d.size() - at; }
    std::optional<std::uint8_t> u8(std::uint64_t at) const {
        if (!has(at, 1)) return std::nullopt;
        return d[at];
    }
    std::optional<std::uint16_t> u16(std::uint64_t at) const {
        if (!has(at, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]);
    }
    std::optional<std::int16_t> i16(std::uint64_t at) const {
        auto v = u16(at);
        if (!v) return std::nullopt;
        return static_cast<std::int16_t>(*v);
    }
    std::optional<std::uint32_t> u32(std::uint64_t at) const {
        if (!has(at, 4)) return std::nullopt;
        return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 | std::uint32_t(d[at + 2]) << 8 |
               d[at + 3];
    }
};

// Scans the table directory, whose 16-byte records follow a 12-byte header and hold tag, checksum,
// offset and length. The offset counts from the start of the data, also in a collection, and it is
// returned unchecked: callers test the table's extent or use the checked reads.
std::optional<std::uint64_t> find_table(const Reader& r, std::uint64_t font, std::uint16_t count,
                                        const char (&tag)[5]) {
    const std::uint32_t want = std::uint32_t(std::uint8_t(tag[0])) << 24 | std::uint32_t(std::uint8_t(tag[1])) << 16 |
                               std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint8_t(tag[3]);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t rec = font + 12 + 16ull * i;
        auto t = r.u32(rec);
        auto off = r.u32(rec + 8);
        if (!t || !off) continue;
        if (*t == want) return *off;
    }
    return std::nullopt;
}

// The first subtable of format 12 among the Unicode ones, else of format 4.
std::optional<std::uint64_t> choose_cmap(const Reader& r, std::uint64_t cmap) {
    auto count = r.u16(cmap + 2);
    if (!count) return std::nullopt;
    std::optional<std::uint64_t> format4;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t rec = cmap + 4 + 8ull * i;
        auto platform = r.u16(rec);
        auto encoding = r.u16(rec + 2);
        auto offset = r.u32(rec + 4);
        if (!platform || !encoding || !offset) continue;
        const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        if (!unicode) continue;
        const std::uint64_t sub = cmap + *offset;
        auto format = r.u16(sub);
        if (!format) continue;
        // Format 12 reaches code points above 0xFFFF, so it ends the search even when a format 4
        // table came first.
        if (*format == 12) return sub;
        if (*format == 4 && !format4) format4 = sub;
    }
    return format4;
}

std::optional<Face> parse(FontBytes data) {
    const Reader r{data.bytes};
    if (data.bytes.size() < 4) return std::nullopt;
    std::uint64_t font = 0;
    if (r.u32(0) == 0x74746366u) {  // "ttcf": the first font of the collection
        auto first = r.u32(12);
        if (!first) return std::nullopt;
        font = *first;
    }
    auto count = r.u16(font + 4);
    if (!count) return std::nullopt;
    auto head = find_table(r, font, *count, "head");
    auto hhea = find_table(r, font, *count, "hhea");
    auto maxp = find_table(r, font, *count, "maxp");
    auto cmap = find_table(r, font, *count, "cmap");
    auto loca = find_table(r, font, *count, "loca");
    auto glyf = find_table(r, font, *count, "glyf");
    auto hmtx = find_table(r, font, *count, "hmtx");
    const auto cff_table = find_table(r, font, *count, "CFF ");
    // The CFF path is for fonts that lack loca or glyf; a font with all three tables takes the
    // glyf path.
    const bool cff = (!loca || !glyf) && cff_table;
    if (!head || !hhea || !maxp || !cmap || !hmtx || (!cff && (!loca || !glyf))) return std::nullopt;

    Face face;
    if (!r.has(*hhea, 8)) return std::nullopt;
    face.ascender = *r.i16(*hhea + 4);
    face.descender = *r.i16(*hhea + 6);
    if (auto os2 = find_table(r, font, *count, "OS/2"); os2 && r.has(*os2, 64)) {
        const std::uint16_t selection = *r.u16(*os2 + 62);
        if (selection & 0x80) {  // USE_TYPO_METRICS
            if (!r.has(*os2, 72)) return std::nullopt;
            face.ascender = *r.i16(*os2 + 68);
            face.descender = *r.i16(*os2 + 70);
        }
    }
    if (!r.has(*head, 52) || !r.has(*maxp, 6) || !r.has(*hhea, 36)) return std::nullopt;
    face.units_per_em = static_cast<float>(*r.u16(*head + 18));
    face.glyph_count = *r.u16(*maxp + 4);
    face.hmetrics_count = *r.u16(*hhea + 34);
    face.long_loca = *r.i16(*head + 50) == 1;
    auto sub = choose_cmap(r, *cmap);
    if (!sub) return std::nullopt;
    face.cmap = *sub;
    face.hmtx = *hmtx;
    if (cff) {
        // The charstrings are the UI library's to run; it keeps its own copy
        // of the bytes, which this face then reads too.
        auto info = quorl::parse_font_at(std::vector<std::uint8_t>(data.bytes.begin(), data.bytes.end()), font);
        if (!info || !info->is_cff()) return std::nullopt;
        // face.data views the bytes inside the shared FontInfo, so it has no owner of its own and
        // face.cff keeps those bytes alive. Moving the pointer afterwards leaves the object where
        // it is.
        auto shared = std::make_shared<const quorl::FontInfo>(std::move(*info));
        face.data = FontBytes{shared->bytes(), nullptr};
        face.cff = std::move(shared);
        return face;
    }
    face.loca = *loca;
    face.glyf = *glyf;
    face.data = std::move(data);
    return face;
}

// Binary search over groups of start code, end code and first glyph, 12 bytes each and sorted by
// code. In a group from 0x41 to 0x5A with first glyph 36, 0x43 gives 36 + 2 = 38.
std::uint32_t map_format12(const Reader& r, std::uint64_t sub, std::uint32_t cp) {
    auto groups = r.u32(sub + 12);
    if (!groups) return 0;
    // When every group lies in the data, as in any sound font, the search
    // reads them without checking each one.
    const bool whole = r.has(sub + 16, 12ull * *groups);
    auto be32 = [&r](std::uint64_t at) {
        const std::uint8_t* p = r.d.data() + at;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    };
    std::uint64_t lo = 0, hi = *groups;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        const std::uint64_t g = sub + 16 + 12 * mid;
        std::uint32_t start = 0, end = 0, first = 0;
        if (whole) {
            start = be32(g);
            end = be32(g + 4);
            first = be32(g + 8);
        } else {
            auto s = r.u32(g);
            auto e = r.u32(g + 4);
            auto f = r.u32(g + 8);
            if (!s || !e || !f) return 0;
            start = *s;
            end = *e;
            first = *f;
        }
        if (cp < start) {
            hi = mid;
        } else if (cp > end) {
            lo = mid + 1;
        } else {
            const std::uint64_t glyph = std::uint64_t(first) + (cp - start);
            // Glyph ids have 16 bits; cutting a larger sum down would name an unrelated glyph.
            return glyph >= 65536 ? 0 : static_cast<std::uint32_t>(glyph);
        }
    }
    return 0;
}

// Format 4 keeps end codes, start codes, deltas and range offsets in four parallel arrays, one
// 16-bit entry per segment, so one index found among the end codes serves them all.
std::uint32_t map_format4(const Reader& r, std::uint64_t sub, std::uint32_t cp) {
    if (cp > 0xFFFF) return 0;
    auto seg_x2 = r.u16(sub + 6);
    if (!seg_x2) return 0;
    const std::uint32_t segments = *seg_x2 / 2;
    const std::uint64_t ends = sub + 14;
    // The extra 2 bytes skip a padding word between the end codes and the start codes.
    const std::uint64_t starts = ends + 2ull * segments + 2;
    const std::uint64_t deltas = starts + 2ull * segments;
    const std::uint64_t ranges = deltas + 2ull * segments;
    // First segment whose end code is at least the code point.
    std::uint32_t lo = 0, hi = segments;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        auto end = r.u16(ends + 2ull * mid);
        if (!end) return 0;
        if (*end < cp) lo = mid + 1;
        else hi = mid;
    }
    if (lo >= segments) return 0;
    auto start = r.u16(starts + 2ull * lo);
    auto delta = r.u16(deltas + 2ull * lo);
    const std::uint64_t range_at = ranges + 2ull * lo;
    auto range = r.u16(range_at);
    // The segment found ends at or after the code point but may start after it: the code then lies
    // in a gap.
    if (!start || !delta || !range || *start > cp) return 0;
    // The delta works modulo 65536: code 65 with delta 65507 gives 65572, which wraps to glyph 36.
    if (*range == 0) return (cp + *delta) & 0xFFFF;
    // A range offset counts from its own position in the array: offset 8 and a code 2 past the
    // start read at range_at + 12.
    auto v = r.u16(range_at + *range + 2ull * (cp - *start));
    // Entry 0 is the missing glyph and must be tested before the delta, which would turn it into
    // another id.
    if (!v || *v == 0) return 0;
    return (*v + *delta) & 0xFFFF;
}

// What one glyph may still spend of the font-independent budgets.
struct Budget {
    int components = 0;
    std::size_t points = 0;
};

// Builds the transform that applies the component's own matrix and shift first and t afterwards.
// If t doubles x and adds 10, a component shift of 5 ends up as 5 * 2 + 10 = 20.
Transform compose(const Transform& t, float a, float b, float c, float d, float dx, float dy) {
    Transform n;
    n.xx = a * t.xx + b * t.yx;
    n.xy = a * t.xy + b * t.yy;
    n.yx = c * t.xx + d * t.yx;
    n.yy = c * t.xy + d * t.yy;
    n.tx = dx * t.xx + dy * t.yx + t.tx;
    n.ty = dx * t.xy + dy * t.yy + t.ty;
    return n;
}

// A glyph's contours while it is read: every contour's points in one list,
// so that a glyph costs a few allocations rather than one per contour.
struct OutlinePoint {
    float x = 0, y = 0;  // font units after the glyph's transform
    bool on_curve = false;
};

struct FlatOutline {
    std::vector<OutlinePoint> points;
    std::vector<std::size_t> ends;  // one past each contour's last point
};

// A working list whose length is known before it is filled: on the stack up
// to N elements, which every glyph of an ordinary font fits, else on the heap.
template <typename T, std::size_t N>
class StackList {
public:
    // The inline elements start uninitialised, so the caller must write each one before reading
    // it. The pointer lasts as long as the list, and a second call may invalidate it.
    T* take(std::size_t n) {
        if (n <= N) return inline_.data();
        heap_.resize(n);
        return heap_.data();
    }

private:
    std::array<T, N> inline_;
    std::vector<T> heap_;
};

// Contours and points of one simple glyph that its working lists hold on
// the stack (a few kilobytes, also at the deepest component nesting).
constexpr std::size_t kStackContours = 64;
constexpr std::size_t kStackPoints = 256;

// Unchecked big-endian reads: the caller has checked the bounds.
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Appends the glyph's contours to `outline`; false when part of it could not
// be read or it runs past the budget (what was complete before stays).
bool load_outline(const Face& face, std::uint16_t glyph, const Transform& tf, int depth, FlatOutline& outline,
                  Budget& budget) {
    const Reader r{face.data.bytes};
    std::uint64_t start = 0, end = 0;
    // A glyph's data run from its own loca entry to the next glyph's. Short entries store half the
    // offset, so 0x0100 means byte 512.
    if (face.long_loca) {
        auto a = r.u32(face.loca + 4ull * glyph);
        auto b = r.u32(face.loca + 4ull * glyph + 4);
        if (!a || !b) return false;
        start = *a;
        end = *b;
    } else {
        auto a = r.u16(face.loca + 2ull * glyph);
        auto b = r.u16(face.loca + 2ull * glyph + 2);
        if (!a || !b) return false;
        start = 2ull * *a;
        end = 2ull * *b;
    }
    // Too deep a nesting leaves this component out but counts as success, so the remaining
    // components are still read.
    if (depth > Face::kMaxComponentDepth) return true;
    if (end <= start) return true;
    const std::uint64_t g = face.glyf + start;
    auto contours = r.i16(g);
    if (!contours) return false;

    // A negative contour count marks a composite glyph: after the 10-byte header come component
    // records of varying length, so `at` must move past every optional field for the next record
    // to be found.
    if (*contours < 0) {
        std::uint64_t at = g + 10;
        for (;;) {
            if (++budget.components > Face::kMaxComponents) return false;
            auto flags = r.u16(at);
            auto id = r.u16(at + 2);
            if (!flags || !id) return false;
            at += 4;
            float arg1 = 0, arg2 = 0;
            if (*flags & 0x0001) {
                auto x = r.i16(at);
                auto y = r.i16(at + 2);
                if (!x || !y) return false;
                arg1 = *x;
                arg2 = *y;
                at += 4;
            } else {
                auto x = r.u8(at);
                auto y = r.u8(at + 1);
                if (!x || !y) return false;
                arg1 = static_cast<std::int8_t>(*x);
                arg2 = static_cast<std::int8_t>(*y);
                at += 2;
            }
            float dx = 0, dy = 0;
            if (*flags & 0x0002) {
                dx = arg1;
                dy = arg2;
            }
            auto f214 = [&](std::uint64_t p) -> std::optional<float> {
                auto v = r.i16(p);
                if (!v) return std::nullopt;
                // Signed fixed point with 14 fraction bits: 0x6000 is 24576 / 16384 = 1.5.
                return *v / 16384.0f;
            };
            float a = 1, b = 0, c = 0, d = 1;
            if (*flags & 0x0008) {
                auto s = f214(at);
                if (!s) return false;
                a = d = *s;
                at += 2;
            } else if (*flags & 0x0040) {
                auto sx = f214(at);
                auto sy = f214(at + 2);
                if (!sx || !sy) return false;
                a = *sx;
                d = *sy;
                at += 4;
            } else if (*flags & 0x0080) {
                auto va = f214(at), vb = f214(at + 2), vc = f214(at + 4), vd = f214(at + 6);
                if (!va || !vb || !vc || !vd) return false;
                a = *va;
                b = *vb;
                c = *vc;
                d = *vd;
                at += 8;
            }
            // The component appends to the same outline with its transform nested in tf. A failure
            // ends the composite too, but contours already appended stay.
            if (!load_outline(face, *id, compose(tf, a, b, c, d, dx, dy), depth + 1, outline, budget)) return false;
            if (!(*flags & 0x0020)) break;
        }
        return true;
    }

    const std::uint32_t n = static_cast<std::uint32_t>(*contours);
    // Each read below checks its bounds first and then reads the bytes
    // directly, without the optional of the checked reads.
    const std::uint8_t* const data = face.data.bytes.data();
    if (!r.has(g + 10, 2ull * n)) return false;
    StackList<std::uint16_t, kStackContours> end_point_list;
    std::uint16_t* const end_points = end_point_list.take(n);
    for (std::uint32_t i = 0; i < n; ++i) end_points[i] = be16(data + g + 10 + 2ull * i);
    const std::size_t points = n == 0 ? 0 : std::size_t(end_points[n - 1]) + 1;
    budget.points += points;
    if (budget.points > Face::kMaxPoints) return false;
    auto instructions = r.u16(g + 10 + 2ull * n);
    if (!instructions) return false;
    // The first flag follows the 10-byte header, n end points, the 2-byte instruction length and
    // the instructions themselves, which are not run.
    std::uint64_t at = g + 12 + 2ull * n + *instructions;

    StackList<std::uint8_t, kStackPoints> flag_list;
    std::uint8_t* const flags = flag_list.take(points);
    for (std::size_t filled = 0; filled < points;) {
        if (!r.has(at, 1)) return false;
        const std::uint8_t f = data[at++];
        std::size_t repeat = 1;
        if (f & 0x08) {
            if (!r.has(at, 1)) return false;
            // The byte counts extra copies: 3 gives 4 equal flags. The limit keeps a run from
            // writing past the end of the list.
            repeat = std::min<std::size_t>(std::size_t(data[at++]) + 1, points - filled);
        }
        std::fill_n(flags + filled, repeat, f);
        filled += repeat;
    }
    StackList<std::int32_t, 2 * kStackPoints> coord_list;  // the x coordinates, then the y ones
    std::int32_t* const xs = coord_list.take(2 * points);
    std::int32_t* const ys = xs + points;
    // Decodes one axis as running sums of deltas. With the short bit a one-byte magnitude follows
    // and the other bit is its sign; without it, the other bit means an unchanged value, and
    // otherwise a signed 16-bit delta follows. A delta of 50 and then a short 10 with the sign bit
    // clear give 50, then 40.
    auto coords = [&](std::int32_t* out, std::uint8_t short_bit, std::uint8_t same_bit) {
        std::int32_t value = 0;
        for (std::size_t i = 0; i < points; ++i) {
            const std::uint8_t f = flags[i];
            if (f & short_bit) {
                if (!r.has(at, 1)) return false;
                const std::uint8_t v = data[at++];
                value += (f & same_bit) ? v : -std::int32_t(v);
            } else if (!(f & same_bit)) {
                if (!r.has(at, 2)) return false;
                value += static_cast<std::int16_t>(be16(data + at));
                at += 2;
            }
            out[i] = value;
        }
        return true;
    };
    // Both calls advance the same `at`: the y bytes start where the x bytes end, so x has to come
    // first.
    if (!coords(xs, 0x02, 0x10) || !coords(ys, 0x04, 0x20)) return false;

    // The points are written in place, field by field (a point built whole
    // and copied in stalls on its own stores); a bad contour takes back the
    // room of those not appended.
    const std::size_t base = outline.points.size();
    outline.points.resize(base + points);
    OutlinePoint* const out = outline.points.data() + base;
    outline.ends.reserve(outline.ends.size() + n);
    std::size_t first = 0;
    for (std::uint32_t c = 0; c < n; ++c) {
        const std::size_t last = end_points[c];
        // Ends must rise and stay below the point count, else the loop would read past the
        // coordinate lists. With ends 5, 2 and 7, the first contour's 6 points stay and the other
        // 2 are taken back.
        if (last < first || last >= points) {
            outline.points.resize(base + first);
            return false;
        }
        for (std::size_t i = first; i <= last; ++i) {
            const float x = static_cast<float>(xs[i]), y = static_cast<float>(ys[i]);
            out[i].x = tf.xx * x + tf.yx * y + tf.tx;
            out[i].y = tf.xy * x + tf.yy * y + tf.ty;
            out[i].on_curve = (flags[i] & 1) != 0;
        }
        outline.ends.push_back(base + last + 1);
        first = last + 1;
    }
    return true;
}

struct Pt {
    float x, y;
};
// A line or quadratic from p0 to p1; `c` is the control point, which is zero and unread for a
// line.
struct Segment {
    bool quad;
    Pt p0, c, p1;
};

// The segments of the outline's contours in pixels, appended to `segs`.
void segments_of(const FlatOutline& outline, float scale, std::vector<Segment>& segs) {
    auto mid = [](Pt a, Pt b) { return Pt{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; };
    // Written field by field: a segment built whole on the stack and copied
    // in stalls on the copy's reads of what was just stored.
    auto add = [&segs](bool quad, Pt p0, Pt c, Pt p1) {
        Segment& s = segs.emplace_back();
        s.quad = quad;
        s.p0.x = p0.x;
        s.p0.y = p0.y;
        s.c.x = c.x;
        s.c.y = c.y;
        s.p1.x = p1.x;
        s.p1.y = p1.y;
    };
    std::size_t contour_start = 0;
    for (const std::size_t contour_end : outline.ends) {
        const OutlinePoint* const contour = outline.points.data() + contour_start;
        const std::size_t n = contour_end - contour_start;
        contour_start = contour_end;
        if (n < 2) continue;
        std::size_t start_index = n;
        for (std::size_t i = 0; i < n; ++i)
            if (contour[i].on_curve) {
                start_index = i;
                break;
            }
        auto at = [&](std::size_t i) { return Pt{contour[i].x * scale, contour[i].y * scale}; };
        Pt start;
        std::size_t begin;  // first point visited after the start point
        if (start_index == n) {
            // With no on-curve point at all, the midpoint of points 0 and 1 starts the contour.
            // For 4 points the walk then visits 1, 2, 3, 0, and point 0 becomes the control of the
            // closing curve.
            start = mid(at(0), at(1));
            begin = 1;  // the walk begins with the second off-curve point
        } else {
            start = at(start_index);
            begin = start_index + 1;
        }
        Pt pen = start;
        Pt control{};
        bool pending = false;
        const std::size_t visits = start_index == n ? n : n - 1;
        // begin <= n and k < n, so one subtraction wraps the index round.
        std::size_t i = begin;
        // An off-curve point waits in `control` until the next point shows where its curve ends.
        // On A, off B, off C, on D becomes a curve from A to the middle of B and C, a curve from
        // there to D, and a closing line from D to A.
        for (std::size_t k = 0; k < visits; ++k, ++i) {
            if (i >= n) i -= n;
            const Pt p = at(i);
            if (contour[i].on_curve) {
                if (pending) {
                    add(true, pen, control, p);
                    pending = false;
                } else {
                    add(false, pen, {}, p);
                }
                pen = p;
            } else {
                if (pending) {
                    const Pt m = mid(control, p);
                    add(true, pen, control, m);
                    pen = m;
                }
                control = p;
                pending = true;
            }
        }
        // Closes the contour, with a curve if a control point is still waiting; an open contour
        // would leave a nonzero sum at the end of some rows.
        if (pending) add(true, pen, control, start);
        else add(false, pen, {}, start);
    }
}

// A CFF glyph's outline as segments in pixels, slanted like glyf outlines:
// lines and quadratics as they are, each cubic flattened into lines.
void cff_segments(const quorl::FontInfo& info, std::uint16_t glyph, const Transform& tf, float scale,
                  std::vector<Segment>& segs) {
    constexpr int max_cubic_lines = 64;
    auto at = [&](float x, float y) {
        return Pt{(tf.xx * x + tf.yx * y + tf.tx) * scale, (tf.xy * x + tf.yy * y + tf.ty) * scale};
    };
    Pt start{0, 0}, pen{0, 0};
    bool open = false;
    // Adds the closing line that CFF outlines leave implicit, unless the pen is back at the start.
    // It runs before each new contour and once after the last.
    auto close = [&] {
        if (open && (pen.x != start.x || pen.y != start.y)) segs.push_back({false, pen, {}, start});
        open = false;
    };
    for (const quorl::Vertex& v : quorl::glyph_outline(info, glyph)) {
        const Pt p = at(v.x, v.y);
        switch (v.kind) {
        case quorl::kVertexMove:
            close();
            start = pen = p;
            open = true;
            continue;
        case quorl::kVertexLine: segs.push_back({false, pen, {}, p}); break;
        case quorl::kVertexQuad: segs.push_back({true, pen, at(v.cx, v.cy), p}); break;
        case quorl::kVertexCubic: {
            const Pt c1 = at(v.cx, v.cy), c2 = at(v.cx1, v.cy1);
            const float d1 = std::hypot(pen.x - 2 * c1.x + c2.x, pen.y - 2 * c1.y + c2.y);
            const float d2 = std::hypot(c1.x - 2 * c2.x + p.x, c1.y - 2 * c2.y + p.y);
            // d1 and d2 bound the curve's bend in pixels; this many lines keep within about 1/8
            // pixel of it until the cap applies. A bend of 1.5 gives 1 + sqrt(9) = 4 lines.
            const int n = std::clamp(1 + static_cast<int>(std::sqrt(6.0f * std::max(d1, d2))), 1, max_cubic_lines);
            Pt prev = pen;
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                // The last piece ends on p itself, so rounding cannot open a gap before the next
                // segment.
                const Pt q = i == n ? p
                                    : Pt{a * pen.x + b * c1.x + c * c2.x + d * p.x,
                                         a * pen.y + b * c1.y + c * c2.y + d * p.y};
                segs.push_back({false, prev, {}, q});
                prev = q;
            }
            break;
        }
        default: continue;
        }
        pen = p;
    }
    close();
}

// Inline: it runs for every flattened piece of every curve, and the call
// costs more than the work of the short pieces.
inline void accumulate_line(float* acc, std::uint64_t width, std::uint64_t height, Pt p0, Pt p1) {
    if (p0.y == p1.y) return;
    const float dir = p1.y > p0.y ? 1.0f : -1.0f;
    const Pt a = p0.y < p1.y ? p0 : p1;
    const Pt b = p0.y < p1.y ? p1 : p0;
    const float dxdy = (b.x - a.x) / (b.y - a.y);
    // The part above the bitmap is skipped: from (3, -2) with dxdy 0.5, the line enters row 0 at x
    // = 4.
    float x = a.y < 0 ? a.x - a.y * dxdy : a.x;  // the line's x at the top row
    // Two spare cells per row: a line clamped to x = width writes to cells width and width + 1.
    const std::size_t stride = width + 2;
    const float fw = static_cast<float>(width);
    // The ceiling by truncation, as for the span below.
    auto b_rows = static_cast<std::int64_t>(b.y);
    if (static_cast<float>(b_rows) < b.y) ++b_rows;
    const std::int64_t row_end = std::min<std::int64_t>(static_cast<std::int64_t>(height), b_rows);
    for (std::int64_t y = static_cast<std::int64_t>(std::max(a.y, 0.0f)); y < row_end; ++y) {
        const float fy = static_cast<float>(y);
        const float dy = std::min(fy + 1, b.y) - std::max(fy, a.y);
        const float xnext = x + dxdy * dy;
        const float d = dy * dir;
        const float x0 = std::clamp(std::min(x, xnext), 0.0f, fw);
        const float x1 = std::clamp(std::max(x, xnext), 0.0f, fw);
        // x0 and x1 lie in 0 .. width, where truncation is the floor; on the
        // base x86-64 target floor and ceil expand into long sequences that
        // cost more than the rest of the row's work.
        const auto x0i = static_cast<std::int64_t>(x0);
        const float x0f = static_cast<float>(x0i);
        auto x1i = static_cast<std::int64_t>(x1);
        float x1c = static_cast<float>(x1i);
        if (x1c < x1) {
            x1c += 1.0f;
            ++x1i;
        }
        float* row = acc + static_cast<std::size_t>(y) * stride;
        // Within one column the amount is split by the mean x: x0 = 2.2, x1 = 2.6 and d = 1 add
        // 0.6 to cell 2 and 0.4 to cell 3.
        if (x1i <= x0i + 1) {
            const float xm = (x0 + x1) * 0.5f - x0f;
            row[x0i] += d - d * xm;
            row[x0i + 1] += d * xm;
        } else {
            // Over several columns the end cells get triangle areas and each full column gains s
            // of height. For x0 = 0.5, x1 = 2.5 and d = 1, cells 0 to 3 get 0.0625, 0.4375, 0.4375
            // and 0.0625, so the running sum goes 0.0625, 0.5, 0.9375, 1.
            const float s = 1.0f / (x1 - x0);
            const float f0 = 1.0f - (x0 - x0f);
            const float a0 = 0.5f * s * f0 * f0;
            const float fm = x1 - x1c + 1.0f;
            const float am = 0.5f * s * fm * fm;
            row[x0i] += d * a0;
            if (x1i == x0i + 2) {
                row[x0i + 1] += d * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - (x0 - x0f));
                row[x0i + 1] += d * (a1 - a0);
                for (std::int64_t i = x0i + 2; i <= x1i - 2; ++i) row[i] += d * s;
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += d * (1.0f - a2 - am);
            }
            row[x1i] += d * am;
        }
        x = xnext;
    }
}

std::int32_t to_i32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::uint64_t to_size(float v) {
    // The negated test sends NaN to 0 as well as zero and negative values; a huge value saturates,
    // and render_glyph then refuses it by its side limit.
    if (!(v > 0)) return 0;
    if (v >= 1.8e19f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

}  // namespace

std::optional<Face> parse_face_static(std::span<const std::uint8_t> bytes) {
    // No owner is recorded: a face with glyf outlines reads the caller's bytes directly, so they
    // must outlive it and its copies.
    return parse(FontBytes{bytes, nullptr});
}

std::optional<Face> parse_face_owned(std::string bytes) {
    // The string goes to its final place before the view is taken, because a short string's
    // characters can move along with the string object.
    auto owned = std::make_shared<const std::string>(std::move(bytes));
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(owned->data()), owned->size());
    return parse(FontBytes{view, std::move(owned)});
}

std::uint16_t glyph_id(const Face& face, std::uint32_t code_point) {
    const Reader r{face.data.bytes};
    auto format = r.u16(face.cmap);
    if (!format) return 0;
    std::uint32_t glyph = 0;
    if (*format == 12) glyph = map_format12(r, face.cmap, code_point);
    else if (*format == 4) glyph = map_format4(r, face.cmap, code_point);
    return glyph < face.glyph_count ? static_cast<std::uint16_t>(glyph) : 0;
}

std::uint16_t advance_units(const Face& face, std::uint16_t glyph) {
    if (face.hmetrics_count == 0) return 0;
    // Glyphs beyond the last metrics entry share its advance: with 3 entries, glyph 10 uses entry
    // 2.
    const std::uint16_t entry = std::min<std::uint16_t>(glyph, face.hmetrics_count - 1);
    return Reader{face.data.bytes}.u16(face.hmtx + 4ull * entry).value_or(0);
}

// Draws the glyph at `size` pixels per em, slanted by `skew`. The advance is set first, so an
// early return with an empty bitmap, as for a space or an oversized glyph, still carries it.
GlyphBitmap render_glyph(const Face& face, std::uint32_t code_point, float size, float skew) {
    GlyphBitmap out;
    const std::uint16_t id = glyph_id(face, code_point);
    const float scale = face.units_per_em > 0 ? size / face.units_per_em : 0.0f;
    out.advance = static_cast<float>(advance_units(face, id)) * scale;

    Transform tf;
    tf.yx = skew;
    // Keeps the height of a quarter em in place while the rest leans: with skew 0.2 and 1000 units
    // per em, a point at y = 250 moves by 50 - 50 = 0.
    tf.tx = -0.25f * skew * face.units_per_em;
    std::vector<Segment> segs;
    if (face.cff) {
        cff_segments(*face.cff, id, tf, scale, segs);
    } else {
        FlatOutline outline;
        Budget budget;
        if (!load_outline(face, id, tf, 0, outline, budget) &&
            (budget.points > Face::kMaxPoints || budget.components > Face::kMaxComponents)) {
            return out;  // over budget: drawn as nothing rather than half a glyph
        }
        // A contour of k points gives at most k + 1 segments.
        segs.reserve(outline.points.size() + outline.ends.size());
        segments_of(outline, scale, segs);
    }
    if (segs.empty()) return out;

    float minx = std::numeric_limits<float>::infinity(), miny = minx;
    float maxx = -minx, maxy = -minx;
    auto extend = [&](Pt p) {
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    };
    auto quad_at = [](const Segment& s, float t) {
        const float u = 1 - t;
        return Pt{u * u * s.p0.x + 2 * u * t * s.c.x + t * t * s.p1.x,
                  u * u * s.p0.y + 2 * u * t * s.c.y + t * t * s.p1.y};
    };
    for (const Segment& s : segs) {
        extend(s.p0);
        extend(s.p1);
        if (!s.quad) continue;
        const float den_x = s.p0.x - 2 * s.c.x + s.p1.x;
        const float den_y = s.p0.y - 2 * s.c.y + s.p1.y;
        if (den_x != 0) {
            // Where the curve's derivative in x is zero. Taking in that point, and not the control
            // point, keeps the box tight: for x values 0, 2, 0 it is at t = 0.5, where x = 1.
            const float t = (s.p0.x - s.c.x) / den_x;
            if (t > 0 && t < 1) extend(quad_at(s, t));
        }
        if (den_y != 0) {
            const float t = (s.p0.y - s.c.y) / den_y;
            if (t > 0 && t < 1) extend(quad_at(s, t));
        }
    }
    const float xmin = std::floor(minx), ymin = std::floor(miny);
    const float xmax = std::ceil(maxx), ymax = std::ceil(maxy);
    const std::uint64_t width = to_size(xmax - xmin);
    const std::uint64_t height = to_size(ymax - ymin);
    if (width == 0 || height == 0) return out;
    if (width > Face::kMaxBitmapSide || height > Face::kMaxBitmapSide) return out;

    const std::size_t stride = width + 2;
    std::vector<float> acc(stride * height, 0.0f);
    const float top = ymin + static_cast<float>(height);
    // Flips y: glyph coordinates grow upwards from the baseline, bitmap rows downwards from the
    // top.
    auto to_bitmap = [&](Pt p) { return Pt{p.x - xmin, top - p.y}; };
    for (const Segment& s : segs) {
        const Pt p0 = to_bitmap(s.p0), p1 = to_bitmap(s.p1);
        if (!s.quad) {
            accumulate_line(acc.data(), width, height, p0, p1);
            continue;
        }
        const Pt c = to_bitmap(s.c);
        // ex and ey measure the bend, and the number of lines chosen from them stays within 1/16
        // pixel of the curve: a bend of 4 gives 1 + 4 = 5 lines.
        const float ex = p0.x - 2 * c.x + p1.x, ey = p0.y - 2 * c.y + p1.y;
        // A square root is never negative: truncation is its floor.
        const int n = 1 + static_cast<int>(std::sqrt(4.0f * std::sqrt(ex * ex + ey * ey)));
        Pt prev = p0;
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float u = 1 - t;
            const Pt p = {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
            accumulate_line(acc.data(), width, height, prev, p);
            prev = p;
        }
    }

    out.coverage.resize(width * height);
    for (std::uint64_t y = 0; y < height; ++y) {
        float sum = 0;
        const float* row = acc.data() + y * stride;
        std::uint8_t* dst = out.coverage.data() + y * width;
        for (std::uint64_t x = 0; x < width; ++x) {
            sum += row[x];
            // The sign depends on the contour's direction, so it is dropped; opposite contours
            // cancel to 0 and leave holes, and overlapping ones are capped. A sum of 0.5 gives 127
            // and 1 gives 255.
            dst[x] = static_cast<std::uint8_t>(std::min(std::fabs(sum) * 255.9f, 255.0f));
        }
    }
    out.width = width;
    out.height = height;
    out.left = to_i32(xmin);
    out.bottom = to_i32(ymin);
    return out;
}

}  // namespace render
