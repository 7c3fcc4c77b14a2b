// CFF INDEX and DICT reading and the Type 2 charstring interpreter.

#include "ui/cff.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Truncation toward zero with saturation; not-a-number gives 0.
std::int32_t to_i32(float v) {
    constexpr float kTwoTo31 = 2147483648.0f;
    if (v > -kTwoTo31 && v < kTwoTo31) [[likely]] return static_cast<std::int32_t>(v);
    if (std::isnan(v)) return 0;
    return v > 0 ? 2147483647 : -2147483647 - 1;
}

std::int16_t low16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

// Subroutine numbers are stored relative to a bias that depends on the count.
std::int64_t subroutine_bias(std::uint32_t count) {
    if (count < 1240) return 107;
    if (count < 33900) return 1131;
    return 32768;
}

// Font DICT of a glyph in a CID-keyed font; -1 when FDSelect names none.
int fdselect_entry(std::span<const std::uint8_t> data, ByteCursor fdselect, std::uint32_t glyph) {
    fdselect.seek(0);
    const int format = fdselect.read8(data);
    if (format == 0) {
        fdselect.seek(1 + static_cast<std::int64_t>(glyph));
        return fdselect.read8(data);
    }
    if (format == 3) {
        const std::uint32_t ranges = fdselect.read16(data);
        std::uint32_t first = fdselect.read16(data);
        for (std::uint32_t i = 0; i < ranges && fdselect.cursor < fdselect.size; ++i) {
            const int fd = fdselect.read8(data);
            const std::uint32_t next = fdselect.read16(data);
            if (first <= glyph && glyph < next) return fd;
            first = next;
        }
    }
    return -1;
}

}  // namespace

// ---- containers ------------------------------------------------------------------

ByteCursor cff_read_index(std::span<const std::uint8_t> data, ByteCursor& b) {
    const std::int32_t start = b.cursor;
    const std::uint32_t count = b.read16(data);
    if (count != 0) {
        const int offset_size = b.read8(data);
        b.skip(static_cast<std::int64_t>(offset_size) * count);
        const std::uint32_t last = b.read_n(data, offset_size);
        b.skip(static_cast<std::int64_t>(last) - 1);
    }
    return b.range(start, static_cast<std::int64_t>(b.cursor) - start);
}

ByteCursor cff_index_item(std::span<const std::uint8_t> data, ByteCursor index, std::int64_t i) {
    index.seek(0);
    const std::uint32_t count = index.read16(data);
    const int offset_size = index.read8(data);
    index.skip(i * offset_size);
    const std::uint32_t start = index.read_n(data, offset_size);
    const std::uint32_t end = index.read_n(data, offset_size);
    const std::int64_t base = 2 + (static_cast<std::int64_t>(count) + 1) * offset_size;
    return index.range(base + start, static_cast<std::int64_t>(end) - start);
}

std::uint32_t cff_index_count(std::span<const std::uint8_t> data, ByteCursor index) {
    index.seek(0);
    return index.read16(data);
}

std::uint32_t cff_operand(std::span<const std::uint8_t> data, ByteCursor& b) {
    const int b0 = b.read8(data);
    if (b0 >= 32 && b0 <= 246) return static_cast<std::uint32_t>(b0 - 139);
    if (b0 >= 247 && b0 <= 250) return static_cast<std::uint32_t>((b0 - 247) * 256 + b.read8(data) + 108);
    if (b0 >= 251 && b0 <= 254) {
        return static_cast<std::uint32_t>(-(b0 - 251) * 256 - b.read8(data) - 108);
    }
    if (b0 == 28) return b.read16(data);
    if (b0 == 29) return b.read32(data);
    return 0;
}

namespace {

void skip_dict_operand(std::span<const std::uint8_t> data, ByteCursor& b) {
    if (b.peek8(data) != 30) {
        cff_operand(data, b);
        return;
    }
    b.read8(data);
    // A real number: nibbles up to and including the one that is 15.
    while (b.cursor < b.size) {
        const int v = b.read8(data);
        if ((v & 0x0F) == 0x0F || (v >> 4) == 0x0F) break;
    }
}

}  // namespace

ByteCursor cff_dict_find(std::span<const std::uint8_t> data, ByteCursor dict, int key) {
    dict.seek(0);
    while (dict.cursor < dict.size) {
        const std::int32_t start = dict.cursor;
        while (dict.peek8(data) >= 28) skip_dict_operand(data, dict);
        const std::int32_t end = dict.cursor;
        int op = dict.read8(data);
        if (op == 12) op = 256 + dict.read8(data);
        if (op == key) return dict.range(start, end - start);
    }
    return dict.range(0, 0);
}

void cff_dict_ints(std::span<const std::uint8_t> data, ByteCursor dict, int key, int n,
                   std::uint32_t* out) {
    ByteCursor operands = cff_dict_find(data, dict, key);
    for (int i = 0; i < n && operands.cursor < operands.size; ++i) out[i] = cff_operand(data, operands);
}

ByteCursor cff_private_subrs(std::span<const std::uint8_t> data, ByteCursor cff, ByteCursor dict) {
    std::uint32_t private_entry[2] = {0, 0};  // size, then offset
    cff_dict_ints(data, dict, kCffPrivate, 2, private_entry);
    if (private_entry[0] == 0 || private_entry[1] == 0) return {};
    const ByteCursor private_dict = cff.range(private_entry[1], private_entry[0]);
    std::uint32_t subrs_offset = 0;
    cff_dict_ints(data, private_dict, kCffSubrs, 1, &subrs_offset);
    if (subrs_offset == 0) return {};
    cff.seek(static_cast<std::int64_t>(private_entry[1]) + subrs_offset);
    return cff_read_index(data, cff);
}

// ---- OutlineBuilder --------------------------------------------------------------

GlyphBox OutlineBuilder::box() const {
    if (min_x > max_x) return GlyphBox{};  // nothing measured
    return GlyphBox{min_x, min_y, max_x, max_y};
}

void OutlineBuilder::measure(std::int32_t px, std::int32_t py) {
    min_x = std::min(min_x, px);
    max_x = std::max(max_x, px);
    min_y = std::min(min_y, py);
    max_y = std::max(max_y, py);
}

void OutlineBuilder::produce(std::uint8_t kind, float px, float py, float cx1, float cy1, float cx2,
                             float cy2) {
    const std::int32_t ix = to_i32(px), iy = to_i32(py);
    measure(ix, iy);
    ++vertex_count;
    if (kind != kVertexCubic) {
        if (!bounds_mode) vertices.push_back(Vertex{low16(ix), low16(iy), 0, 0, 0, 0, kind});
        return;
    }
    const std::int32_t icx = to_i32(cx1), icy = to_i32(cy1);
    const std::int32_t icx1 = to_i32(cx2), icy1 = to_i32(cy2);
    measure(icx, icy);
    measure(icx1, icy1);
    if (!bounds_mode) {
        vertices.push_back(Vertex{low16(ix), low16(iy), low16(icx), low16(icy), low16(icx1), low16(icy1), kind});
    }
}

void OutlineBuilder::cs_close() {
    if (first_x != x || first_y != y) produce(kVertexLine, first_x, first_y, 0, 0, 0, 0);
}

void OutlineBuilder::cs_move_to(float dx, float dy) {
    cs_close();
    x += dx;
    y += dy;
    first_x = x;
    first_y = y;
    produce(kVertexMove, x, y, 0, 0, 0, 0);
}

void OutlineBuilder::cs_line_to(float dx, float dy) {
    x += dx;
    y += dy;
    produce(kVertexLine, x, y, 0, 0, 0, 0);
}

void OutlineBuilder::cs_curve_to(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    const float cx1 = x + dx1, cy1 = y + dy1;
    const float cx2 = cx1 + dx2, cy2 = cy1 + dy2;
    x = cx2 + dx3;
    y = cy2 + dy3;
    produce(kVertexCubic, x, y, cx1, cy1, cx2, cy2);
}

// ---- interpreter -----------------------------------------------------------------

namespace {

// The bytes of a window that lie in the data, read through plain pointers:
// the interpreter's inner loop. A read at the end gives 0 and does not move.
// Where a window runs past the data, the old byte-by-byte reader gave zeros
// there; a zero operator fails the run just as running out of bytes does.
struct CharstringBytes {
    const std::uint8_t* p = nullptr;
    const std::uint8_t* end = nullptr;

    bool more() const { return p < end; }
    std::uint8_t next() { return p < end ? *p++ : 0; }
    void skip(std::size_t n) { p = n < static_cast<std::size_t>(end - p) ? p + n : end; }
};

CharstringBytes bytes_of(std::span<const std::uint8_t> data, ByteCursor window) {
    const std::uint64_t size = data.size();
    const std::uint64_t from = std::min(size, window.offset + static_cast<std::uint64_t>(window.cursor));
    const std::uint64_t to = std::min(size, window.offset + static_cast<std::uint64_t>(window.size));
    return CharstringBytes{data.data() + from, data.data() + std::max(from, to)};
}

// A subroutine INDEX with its count and bias worked out once per run.
struct Subroutines {
    ByteCursor index;
    std::uint32_t count = 0;
    std::int64_t bias = 0;

    explicit Subroutines(std::span<const std::uint8_t> data, ByteCursor at)
        : index(at), count(at.empty() ? 0 : cff_index_count(data, at)), bias(subroutine_bias(count)) {}

    ByteCursor item(std::span<const std::uint8_t> data, std::int32_t n) const {
        const std::int64_t i = static_cast<std::int64_t>(n) + bias;
        if (i < 0 || i >= count) return {};
        return cff_index_item(data, index, i);
    }
};

}  // namespace

bool run_charstring(const FontInfo& font, std::uint32_t glyph, OutlineBuilder& c) {
    const std::span<const std::uint8_t> data = font.bytes();
    float s[kCharstringStack];
    int sp = 0;
    CharstringBytes returns[kCharstringCallDepth];
    int depth = 0;
    bool in_header = true;
    int mask_bits = 0;
    Subroutines local_subrs(data, font.subrs);
    bool local_subrs_chosen = false;
    const Subroutines global_subrs(data, font.gsubrs);
    std::int64_t work = 0;

    // A glyph past the INDEX would run whatever bytes its offsets point at.
    if (glyph >= cff_index_count(data, font.charstrings)) return false;
    const ByteCursor item = cff_index_item(data, font.charstrings, glyph);
    if (item.empty()) return false;
    CharstringBytes b = bytes_of(data, item);

    while (b.more()) {
        if (++work > kCharstringWorkLimit) return false;
        const int b0 = b.next();
        if (b0 >= 32) {  // the common one-byte to five-byte numbers
            float value = 0;
            if (b0 <= 246) {
                value = static_cast<float>(b0 - 139);
            } else if (b0 <= 250) {
                value = static_cast<float>((b0 - 247) * 256 + b.next() + 108);
            } else if (b0 <= 254) {
                value = static_cast<float>(-(b0 - 251) * 256 - b.next() - 108);
            } else {
                std::uint32_t fixed = 0;
                for (int k = 0; k < 4; ++k) fixed = (fixed << 8) | b.next();
                value = static_cast<float>(static_cast<std::int32_t>(fixed)) / 65536.0f;
            }
            if (sp >= kCharstringStack) return false;
            s[sp++] = value;
            continue;
        }
        int i = 0;
        bool clear_stack = true;
        switch (b0) {
        case 1: case 3: case 18: case 23:  // hstem, vstem, hstemhm, vstemhm
            mask_bits += sp / 2;
            break;
        case 19: case 20:  // hintmask, cntrmask
            if (in_header) mask_bits += sp / 2;
            in_header = false;
            b.skip(static_cast<std::size_t>((mask_bits + 7) / 8));
            break;
        case 21:  // rmoveto
            if (sp < 2) return false;
            in_header = false;
            c.cs_move_to(s[sp - 2], s[sp - 1]);
            break;
        case 4:  // vmoveto
            if (sp < 1) return false;
            in_header = false;
            c.cs_move_to(0, s[sp - 1]);
            break;
        case 22:  // hmoveto
            if (sp < 1) return false;
            in_header = false;
            c.cs_move_to(s[sp - 1], 0);
            break;
        case 5:  // rlineto
            if (sp < 2) return false;
            for (; i + 1 < sp; i += 2) c.cs_line_to(s[i], s[i + 1]);
            break;
        case 6: case 7: {  // hlineto, vlineto
            if (sp < 1) return false;
            bool horizontal = b0 == 6;
            for (; i < sp; ++i, horizontal = !horizontal) {
                if (horizontal) {
                    c.cs_line_to(s[i], 0);
                } else {
                    c.cs_line_to(0, s[i]);
                }
            }
            break;
        }
        case 8:  // rrcurveto
            if (sp < 6) return false;
            for (; i + 5 < sp; i += 6) c.cs_curve_to(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            break;
        case 24:  // rcurveline
            if (sp < 8) return false;
            for (; i + 5 < sp - 2; i += 6) c.cs_curve_to(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            if (i + 1 >= sp) return false;
            c.cs_line_to(s[i], s[i + 1]);
            break;
        case 25:  // rlinecurve
            if (sp < 8) return false;
            for (; i + 1 < sp - 6; i += 2) c.cs_line_to(s[i], s[i + 1]);
            if (i + 5 >= sp) return false;
            c.cs_curve_to(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            break;
        case 26: case 27: {  // vvcurveto, hhcurveto
            if (sp < 4) return false;
            float f = 0;
            if (sp % 2 == 1) {
                f = s[0];
                i = 1;
            }
            for (; i + 3 < sp; i += 4, f = 0) {
                if (b0 == 26) {
                    c.cs_curve_to(f, s[i], s[i + 1], s[i + 2], 0, s[i + 3]);
                } else {
                    c.cs_curve_to(s[i], f, s[i + 1], s[i + 2], s[i + 3], 0);
                }
            }
            break;
        }
        case 30: case 31: {  // vhcurveto, hvcurveto
            if (sp < 4) return false;
            bool vertical = b0 == 30;
            for (; i + 3 < sp; i += 4, vertical = !vertical) {
                const float e = (sp - i == 5) ? s[i + 4] : 0.0f;
                if (vertical) {
                    c.cs_curve_to(0, s[i], s[i + 1], s[i + 2], s[i + 3], e);
                } else {
                    c.cs_curve_to(s[i], 0, s[i + 1], s[i + 2], e, s[i + 3]);
                }
            }
            break;
        }
        case 10: case 29: {  // callsubr, callgsubr
            if (b0 == 10 && !local_subrs_chosen) {
                if (!font.fdselect.empty()) {
                    const int fd = fdselect_entry(data, font.fdselect, glyph);
                    const bool known = fd >= 0 && static_cast<std::uint32_t>(fd) < cff_index_count(data, font.fontdicts);
                    local_subrs = Subroutines(data, !known ? ByteCursor{}
                                                           : cff_private_subrs(data, font.cff,
                                                                               cff_index_item(data, font.fontdicts, fd)));
                }
                local_subrs_chosen = true;
            }
            if (sp < 1) return false;
            const std::int32_t n = to_i32(s[--sp]);
            if (depth == kCharstringCallDepth) return false;
            const ByteCursor target = (b0 == 10 ? local_subrs : global_subrs).item(data, n);
            if (target.empty()) return false;
            returns[depth++] = b;
            b = bytes_of(data, target);
            clear_stack = false;
            break;
        }
        case 11:  // return
            if (depth == 0) return false;
            b = returns[--depth];
            clear_stack = false;
            break;
        case 14:  // endchar
            c.cs_close();
            return true;
        case 12: {  // escape
            if (!b.more()) return false;
            const int b1 = b.next();
            switch (b1) {
            case 34:  // hflex
                if (sp < 7) return false;
                c.cs_curve_to(s[0], 0, s[1], s[2], s[3], 0);
                c.cs_curve_to(s[4], 0, s[5], -s[2], s[6], 0);
                break;
            case 35:  // flex; s[12], the flex depth, only matters to hinting
                if (sp < 13) return false;
                c.cs_curve_to(s[0], s[1], s[2], s[3], s[4], s[5]);
                c.cs_curve_to(s[6], s[7], s[8], s[9], s[10], s[11]);
                break;
            case 36:  // hflex1
                if (sp < 9) return false;
                c.cs_curve_to(s[0], s[1], s[2], s[3], s[4], 0);
                c.cs_curve_to(s[5], 0, s[6], s[7], s[8], -(s[1] + s[3] + s[7]));
                break;
            case 37: {  // flex1
                if (sp < 11) return false;
                const float dx = s[0] + s[2] + s[4] + s[6] + s[8];
                const float dy = s[1] + s[3] + s[5] + s[7] + s[9];
                float dx6 = 0, dy6 = 0;
                if (std::fabs(dx) > std::fabs(dy)) {
                    dx6 = s[10];
                    dy6 = -dy;
                } else {
                    dx6 = -dx;
                    dy6 = s[10];
                }
                c.cs_curve_to(s[0], s[1], s[2], s[3], s[4], s[5]);
                c.cs_curve_to(s[6], s[7], s[8], s[9], dx6, dy6);
                break;
            }
            default:
                return false;
            }
            break;
        }
        case 28: {  // a 16-bit number
            const int hi = b.next();
            const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | b.next()));
            if (sp >= kCharstringStack) return false;
            s[sp++] = value;
            clear_stack = false;
            break;
        }
        default:  // 0, 2, 9, 13, 15, 16, 17; numbers from 32 are read above
            return false;
        }
        if (clear_stack) sp = 0;
    }
    return false;
}

}  // namespace quorl
