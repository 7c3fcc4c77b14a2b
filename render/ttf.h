#pragma once
// The program's own small TrueType reader: parses a font (or the first font
// of a collection) into a Face, maps code points to glyphs, reads advance
// widths and renders one glyph into an 8-bit coverage bitmap. Outlines are
// glyf contours or, in CFF-flavoured fonts, charstrings run by the UI
// library's interpreter. No hinting, no kerning.
//
// Font data is untrusted. Every read is bounds-checked; a font without what
// the reader needs gives no Face, and an unreadable glyph renders empty.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorl {
struct FontInfo;
}

namespace render {

// Bytes of a font: borrowed from the program's data (they live as long as the
// program) or owned, shared by every copy of the Face that reads them.
struct FontBytes {
    std::span<const std::uint8_t> bytes;
    std::shared_ptr<const std::string> owned;  // null when borrowed
};

struct Face {
    // Budgets for a single glyph of an untrusted font. A glyph over any of
    // them renders empty (with its advance).
    static constexpr int kMaxComponentDepth = 8;     // nesting levels 0..8
    static constexpr int kMaxComponents = 256;       // components of all levels together
    static constexpr std::size_t kMaxPoints = 20000;  // outline points of all components
    static constexpr std::uint64_t kMaxBitmapSide = 1024;  // pixels, either direction

    FontBytes data;
    std::uint64_t cmap = 0;  // chosen character-map subtable
    std::uint64_t loca = 0;
    std::uint64_t glyf = 0;
    std::uint64_t hmtx = 0;
    float units_per_em = 0;
    std::uint16_t glyph_count = 0;
    std::uint16_t hmetrics_count = 0;
    std::int16_t ascender = 0;
    std::int16_t descender = 0;
    bool long_loca = false;
    // A CFF-outline face: the UI library's parse of the same bytes, which
    // `data` then points into. Null for glyf outlines.
    std::shared_ptr<const quorl::FontInfo> cff;
};

// (x, y) -> (xx*x + yx*y + tx, xy*x + yy*y + ty)
struct Transform {
    float xx = 1, xy = 0;
    float yx = 0, yy = 1;
    float tx = 0, ty = 0;
};

struct GlyphBitmap {
    std::vector<std::uint8_t> coverage;  // width * height, rows from the top
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::int32_t left = 0;    // bitmap's left edge from the pen, pixels
    std::int32_t bottom = 0;  // bitmap's lower edge from the baseline, y up
    float advance = 0;        // pixels
};

std::optional<Face> parse_face_static(std::span<const std::uint8_t> bytes);
std::optional<Face> parse_face_owned(std::string bytes);

// 0 (the missing glyph) when the code point is not mapped.
std::uint16_t glyph_id(const Face& face, std::uint32_t code_point);
// Advance in font units; 0 when the metrics entry lies outside the data.
std::uint16_t advance_units(const Face& face, std::uint16_t glyph);

// `size` is the pixel size of the em; `skew` slants x by skew * (y - em/4).
GlyphBitmap render_glyph(const Face& face, std::uint32_t code_point, float size, float skew);

}  // namespace render
