#pragma once
// Builders of small synthetic font files for the font reader's tests: a
// table directory around given tables, simple and composite glyf records,
// cmap subtables, kern and GPOS pair tables, and CFF INDEX and charstrings.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fontfix {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, int v);
void put32(Bytes& b, std::uint32_t v);
void append(Bytes& b, const Bytes& more);

struct Table {
    std::string tag;  // four characters
    Bytes bytes;
};

// A font file: the 12-byte header with this magic, the directory and the
// tables, each at a 4-aligned offset, in the order given.
Bytes sfnt(std::uint32_t magic, const std::vector<Table>& tables);
constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kOtto = 0x4F54544F;

struct Pt {
    int x = 0;
    int y = 0;
    bool on = true;
};
using Contour = std::vector<Pt>;

// glyf records. A simple glyph's box is computed from its points.
Bytes simple_glyph(const std::vector<Contour>& contours);
// Component records are given whole (flags, glyph index, arguments, transform).
Bytes composite_glyph(const Bytes& records);

Bytes head_table(int units_per_em, int index_to_loc_format);
Bytes hhea_table(int long_metrics);
Bytes maxp_table(int glyphs);
Bytes os2_table(int ascender, int descender, int line_gap);

struct Segment {
    int start = 0;
    int end = 0;
    int delta = 0;
    std::vector<int> ids;  // glyph index array entries; empty: idRangeOffset 0
};
// Format 4; a final 0xFFFF segment is appended.
Bytes cmap_format4(const std::vector<Segment>& segments);
struct Group {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t glyph = 0;
};
Bytes cmap_groups(int format, const std::vector<Group>& groups);  // 12 or 13
struct Encoding {
    int platform = 3;
    int encoding = 1;
    Bytes subtable;
};
Bytes cmap_table(const std::vector<Encoding>& encodings);

struct KernPair {
    int left = 0;
    int right = 0;
    int value = 0;
};
Bytes kern_table(int coverage, const std::vector<KernPair>& pairs);  // pairs sorted

// GPOS pair adjustment subtables and the table around them.
Bytes coverage_format1(const std::vector<int>& glyphs);
Bytes pair_pos1(const std::vector<int>& first_glyphs,
                const std::vector<std::vector<std::pair<int, int>>>& pair_sets, int value_format1 = 4);
Bytes class_def1(int start, const std::vector<int>& classes);
Bytes class_def2(const std::vector<std::vector<int>>& ranges);  // {start, end, class}
Bytes pair_pos2(const std::vector<int>& covered, const Bytes& class1, const Bytes& class2,
                int class1_count, int class2_count, const std::vector<int>& values,
                int value_format1 = 4);
struct Lookup {
    int type = 2;
    std::vector<Bytes> subtables;
};
Bytes gpos_table(const std::vector<Lookup>& lookups);

// A complete TrueType-outline font: glyphs in order (glyph 0 first), a
// format-4 cmap of (code point, glyph), advances (long metrics = all
// advances), and extra tables appended.
struct TtfSpec {
    std::vector<Bytes> glyphs;
    std::vector<std::pair<int, int>> chars;
    std::vector<int> advances;
    std::vector<Table> extra;
    int units_per_em = 1000;
};
Bytes ttf(const TtfSpec& spec);

// CFF pieces.
Bytes cff_index(const std::vector<Bytes>& items);
// Charstring text: numbers and operators.
struct Cs {
    Bytes bytes;
    Cs& n(int v);
    Cs& fixed(double v);  // 255 form, 16.16
    Cs& op(int o);
    Cs& op2(int o);  // escape 12, o
};

}  // namespace fontfix
