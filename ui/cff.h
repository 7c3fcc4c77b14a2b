#pragma once
// CFF containers (INDEX and DICT) and the Type 2 charstring interpreter
// behind the outlines of CFF-flavoured fonts. Internal to the font reader.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "ui/truetype.h"

namespace quorl {

// DICT operator keys; two-byte operators 12 x are 256 + x.
constexpr int kCffCharStrings = 17;
constexpr int kCffPrivate = 18;
constexpr int kCffSubrs = 19;
constexpr int kCffCharstringType = 256 + 6;
constexpr int kCffFdArray = 256 + 36;
constexpr int kCffFdSelect = 256 + 37;

// Reads the INDEX at the cursor, leaves the cursor after it and returns the
// window that the whole INDEX occupies.
ByteCursor cff_read_index(std::span<const std::uint8_t> data, ByteCursor& b);
// Item i of an INDEX; neither i nor the offset size is validated, so a bad
// index yields whatever bounded window the bytes describe.
ByteCursor cff_index_item(std::span<const std::uint8_t> data, ByteCursor index, std::int64_t i);
std::uint32_t cff_index_count(std::span<const std::uint8_t> data, ByteCursor index);
// The operands of the DICT entry whose operator is `key`; empty when absent.
ByteCursor cff_dict_find(std::span<const std::uint8_t> data, ByteCursor dict, int key);
// Up to n integer operands of the entry `key` into out; operands that are
// not present leave out's defaults alone.
void cff_dict_ints(std::span<const std::uint8_t> data, ByteCursor dict, int key, int n,
                   std::uint32_t* out);
// One integer operand, as an unsigned 32-bit value.
std::uint32_t cff_operand(std::span<const std::uint8_t> data, ByteCursor& b);
// The local Subrs INDEX named by a Top or font DICT's Private entry.
ByteCursor cff_private_subrs(std::span<const std::uint8_t> data, ByteCursor cff, ByteCursor dict);

// Receives a charstring's outline: it always counts the vertices and measures
// their box; outside bounds mode it also appends them.
struct OutlineBuilder {
    bool bounds_mode = false;
    float first_x = 0;
    float first_y = 0;
    float x = 0;
    float y = 0;
    // Empty (min above max) until the first vertex.
    std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
    std::int32_t max_x = std::numeric_limits<std::int32_t>::min();
    std::int32_t min_y = std::numeric_limits<std::int32_t>::max();
    std::int32_t max_y = std::numeric_limits<std::int32_t>::min();
    std::vector<Vertex> vertices;
    std::int32_t vertex_count = 0;

    void cs_move_to(float dx, float dy);
    void cs_line_to(float dx, float dy);
    void cs_curve_to(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3);
    void cs_close();
    // The box of the vertices so far; all zero before the first.
    GlyphBox box() const;

private:
    void produce(std::uint8_t kind, float x, float y, float cx1, float cy1, float cx2, float cy2);
    void measure(std::int32_t px, std::int32_t py);
};

// Operand stack depth and subroutine nesting of one run.
constexpr int kCharstringStack = 48;
constexpr int kCharstringCallDepth = 10;
// Operators and numbers one run may execute, subroutines included: a run that
// calls the same subroutines over and over is stopped here rather than taking
// unbounded time. Real glyphs use a few thousand at most.
constexpr std::int64_t kCharstringWorkLimit = 1 << 16;

// Runs the glyph's Type 2 charstring into the builder; true when it reached
// endchar, false on any error (the builder keeps what was produced).
bool run_charstring(const FontInfo& font, std::uint32_t glyph, OutlineBuilder& builder);

// A CFF glyph's outline into `outline` (replacing what it held, reusing its
// memory; empty when the charstring fails) and, when box is given, the box
// measured in the same run: the same box glyph_box gives.
void cff_outline(const FontInfo& font, std::uint32_t glyph, GlyphBox* box, std::vector<Vertex>& outline);

}  // namespace quorl
