#pragma once
// Builds tiny TrueType fonts in memory, so the reader's tests can show one
// table feature or one outline shape at a time.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

struct Point {
    int x, y;
    bool on = true;
};

struct Glyph {
    std::vector<std::vector<Point>> contours;  // simple glyph
    std::string composite;                     // raw component records; wins when not empty
    std::uint16_t advance = 500;
};

enum class CmapKind { Format4, Format12, Both, MacOnly };

struct FontRecipe {
    std::vector<Glyph> glyphs;  // glyph 0 first
    std::vector<std::pair<std::uint32_t, std::uint16_t>> map;  // code point -> glyph, sorted
    CmapKind cmap = CmapKind::Format4;
    std::uint16_t units_per_em = 1000;
    std::int16_t hhea_ascender = 800, hhea_descender = -200;
    bool typo_metrics = false;  // OS/2 with USE_TYPO_METRICS and 900 / -300
    bool collection = false;    // wrap in a one-font ttcf
};

std::string build_font(const FontRecipe& recipe);

// A square of side `size` font units with its lower-left corner at (x, y).
std::vector<Point> square(int x, int y, int size);

}  // namespace fixture
