#pragma once
// quorl's own font reader: one TrueType or OpenType (CFF) font file turned
// into a FontInfo, and from it the character map, advance widths, kerning,
// glyph outlines and anti-aliased glyph bitmaps.
//
// Font files are untrusted input. Every read is bounds-checked byte by byte
// (a byte at or past the end reads as 0), a malformed font is refused by
// parse_font or yields empty results later, and no operation faults on bad
// data. All values are in font units unless said otherwise.
//
// Sections:
//   byte windows      ByteCursor, the bounded reader shared with CFF parsing
//   parsed font       FontInfo, parse_font, typo_metrics, units_per_em
//   metrics           glyph_index, advance_width, kern_advance
//   outlines          Vertex, glyph_box, glyph_outline
//   bitmaps           rasterize_glyph

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorl {

// ---- byte windows ----------------------------------------------------------

// A window of `size` bytes starting at `offset` in the font data, with a read
// position. Reads past the window return 0 and do not move; reads inside the
// window but past the data also give 0.
struct ByteCursor {
    std::uint64_t offset = 0;
    std::int32_t size = 0;
    std::int32_t cursor = 0;

    bool empty() const { return size == 0; }

    std::uint8_t read8(std::span<const std::uint8_t> data) {
        if (cursor >= size) return 0;
        const std::uint64_t at = offset + static_cast<std::uint64_t>(cursor);
        ++cursor;
        return at < data.size() ? data[at] : 0;
    }
    std::uint8_t peek8(std::span<const std::uint8_t> data) const {
        if (cursor >= size) return 0;
        const std::uint64_t at = offset + static_cast<std::uint64_t>(cursor);
        return at < data.size() ? data[at] : 0;
    }
    // n successive bytes, big-endian (n above 4 keeps only the low 32 bits).
    std::uint32_t read_n(std::span<const std::uint8_t> data, int n) {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i) value = (value << 8) | read8(data);
        return value;
    }
    std::uint32_t read16(std::span<const std::uint8_t> data) { return read_n(data, 2); }
    std::uint32_t read32(std::span<const std::uint8_t> data) { return read_n(data, 4); }
    // Out-of-window positions put the cursor at the end.
    void seek(std::int64_t position) {
        cursor = (position >= 0 && position < size) ? static_cast<std::int32_t>(position) : size;
    }
    void skip(std::int64_t count) { seek(static_cast<std::int64_t>(cursor) + count); }
    // The sub-window [o, o + s); empty unless it lies inside this window.
    ByteCursor range(std::int64_t o, std::int64_t s) const {
        if (o < 0 || s < 0 || o > size || s > size - o) return {};
        return ByteCursor{offset + static_cast<std::uint64_t>(o), static_cast<std::int32_t>(s), 0};
    }
};

// ---- parsed font -----------------------------------------------------------

// One parsed font. Owns the file's bytes; every other field is a position in
// them. Immutable after parse_font, so it may be read from several threads.
struct FontInfo {
    std::vector<std::uint8_t> data;
    std::uint64_t font_start = 0;  // where the table directory starts (0 but in a collection)
    // Absolute table offsets; 0 means the table is absent.
    std::uint64_t loca = 0;
    std::uint64_t head = 0;
    std::uint64_t glyf = 0;
    std::uint64_t hhea = 0;
    std::uint64_t hmtx = 0;
    std::uint64_t kern = 0;
    std::uint64_t gpos = 0;
    std::uint64_t index_map = 0;  // the chosen Unicode cmap subtable
    // CFF outlines; cff is empty for a TrueType-outline font.
    ByteCursor cff;
    ByteCursor charstrings;
    ByteCursor gsubrs;
    ByteCursor subrs;
    ByteCursor fontdicts;  // CID-keyed fonts only
    ByteCursor fdselect;   // CID-keyed fonts only
    std::int32_t num_glyphs = 0;  // 65535 when the font has no maxp table
    std::int32_t index_to_loc_format = 0;
    // The glyphs of the first kDirectCodes code points, read from the cmap
    // once when the font is parsed: most text is made of them.
    static constexpr std::uint32_t kDirectCodes = 0x800;
    std::vector<std::uint32_t> direct_glyphs;

    bool is_cff() const { return cff.size != 0; }
    std::span<const std::uint8_t> bytes() const { return data; }
};

// Takes the font file's bytes; nothing when they are not a font this reader
// accepts (the bytes are released then). Collections are refused.
std::optional<FontInfo> parse_font(std::vector<std::uint8_t> bytes);
// The font whose table directory starts at `font_start`, such as one font of
// a collection (table offsets count from the start of the bytes).
std::optional<FontInfo> parse_font_at(std::vector<std::uint8_t> bytes, std::uint64_t font_start);

struct TypoMetrics {
    std::int32_t ascender = 0;
    std::int32_t descender = 0;
    std::int32_t line_gap = 0;
};

// The OS/2 typographic metrics; nothing when the font has no OS/2 table.
std::optional<TypoMetrics> typo_metrics(const FontInfo& font);

// Big-endian reads at absolute offsets of the font data, zero past its end.
// Inline: outline and table reading call them for every byte.
inline std::uint8_t font_u8(const FontInfo& font, std::uint64_t at) {
    return at < font.data.size() ? font.data[at] : 0;
}
inline std::uint16_t font_u16(const FontInfo& font, std::uint64_t at) {
    return static_cast<std::uint16_t>(font_u8(font, at) << 8 | font_u8(font, at + 1));
}
inline std::int16_t font_i16(const FontInfo& font, std::uint64_t at) {
    return static_cast<std::int16_t>(font_u16(font, at));
}
inline std::uint32_t font_u32(const FontInfo& font, std::uint64_t at) {
    return static_cast<std::uint32_t>(font_u16(font, at)) << 16 | font_u16(font, at + 2);
}

// Read straight from the head and hhea tables.
inline std::uint16_t units_per_em(const FontInfo& font) { return font_u16(font, font.head + 18); }
inline std::int16_t hhea_ascender(const FontInfo& font) { return font_i16(font, font.hhea + 4); }
inline std::int16_t hhea_descender(const FontInfo& font) { return font_i16(font, font.hhea + 6); }

// ---- metrics ---------------------------------------------------------------

// Glyph of a Unicode code point; 0 (the missing glyph) when it is not mapped.
std::uint32_t glyph_index(const FontInfo& font, std::uint32_t code_point);
// The same, always read from the cmap subtable.
std::uint32_t cmap_glyph_index(const FontInfo& font, std::uint32_t code_point);
// Advance width; glyphs past the long metrics take the last long advance.
std::int32_t advance_width(const FontInfo& font, std::uint32_t glyph);
// Adjustment to glyph1's advance when glyph2 follows: GPOS pair adjustment
// when the font has GPOS, else the kern table; 0 when there is none.
std::int32_t kern_advance(const FontInfo& font, std::uint32_t glyph1, std::uint32_t glyph2);
// Class of a glyph in the GPOS class definition table at absolute offset
// `class_def`; -1 for an unknown table format.
std::int32_t class_of_glyph(const FontInfo& font, std::uint64_t class_def, std::uint32_t glyph);

// ---- outlines --------------------------------------------------------------

enum VertexKind : std::uint8_t {
    kVertexMove = 1,
    kVertexLine = 2,
    kVertexQuad = 3,
    kVertexCubic = 4,
};

// One outline segment, in font units with y up. (x, y) is the end point;
// (cx, cy) the quadratic control or first cubic control; (cx1, cy1) the
// second cubic control.
struct Vertex {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    std::int16_t cx1 = 0;
    std::int16_t cy1 = 0;
    std::uint8_t kind = 0;

    bool operator==(const Vertex&) const = default;
};

struct GlyphBox {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    bool operator==(const GlyphBox&) const = default;
};

// Offset of a TrueType glyph's glyf record; -1 for no outline.
std::int32_t glyph_offset(const FontInfo& font, std::uint32_t glyph);
// TrueType: the glyph header's box, nothing for a glyph without outline.
// CFF: the charstring's bounds, (0, 0, 0, 0) when it cannot be run.
std::optional<GlyphBox> glyph_box(const FontInfo& font, std::uint32_t glyph);
// The glyph's closed contours; empty when it has none or cannot be read.
std::vector<Vertex> glyph_outline(const FontInfo& font, std::uint32_t glyph);

// ---- bitmaps ---------------------------------------------------------------

// Bitmaps wider or taller than this are refused (nothing is written).
constexpr std::int32_t kMaxGlyphBitmapSide = 4096;

// Renders the glyph's 8-bit coverage into buffer[offset + row * stride + col]
// for a w x h bitmap whose top-left corner is (floor(x0 * scale_x + shift_x),
// floor(-y1 * scale_y + shift_y)) of the glyph box. scale_* are pixels per
// font unit. Writes every byte of the rectangle, or nothing for an empty
// glyph or w or h of 0. The rectangle must fit the buffer; a buffer too small
// for it is a programming error and ends the program.
// `skew` slants the outline: x moves by skew * y (font units, y up from the
// baseline); the box's left edge is then min(x0 + skew * y0, x0 + skew * y1).
void rasterize_glyph(const FontInfo& font, std::span<std::uint8_t> buffer, std::size_t offset,
                     std::int32_t w, std::int32_t h, std::int32_t stride, float scale_x,
                     float scale_y, float shift_x, float shift_y, std::uint32_t glyph, float skew = 0);

}  // namespace quorl
