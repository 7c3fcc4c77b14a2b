#pragma once
// One character position of a terminal screen or scrollback row, and the
// colours a cell is drawn with.

#include <cstdint>
#include <cstring>

namespace term {

// kind: 0 the theme's default foreground, 1 its default background, 2 one of
// the theme's sixteen ANSI colours (`index` 0..15), 3 a direct colour (`rgb`,
// 0x00RRGGBB). Packed into 32 bits (the kind in the top byte, the index or
// the colour below it) so that a cell stays 16 bytes; kinds 0 and 1 carry no
// payload, so equal colours have equal bits.
class Colour {
public:
    static constexpr std::uint8_t default_fg_kind = 0;
    static constexpr std::uint8_t default_bg_kind = 1;
    static constexpr std::uint8_t palette_kind = 2;
    static constexpr std::uint8_t rgb_kind = 3;

    constexpr Colour() = default;
    static constexpr Colour default_fg() { return Colour(default_fg_kind, 0); }
    static constexpr Colour default_bg() { return Colour(default_bg_kind, 0); }
    static constexpr Colour palette(std::uint8_t i) { return Colour(palette_kind, i); }
    static constexpr Colour direct(std::uint32_t rgb) { return Colour(rgb_kind, rgb & 0xFFFFFF); }

    constexpr std::uint8_t kind() const { return static_cast<std::uint8_t>(bits_ >> 24); }
    constexpr std::uint8_t index() const { return kind() == palette_kind ? static_cast<std::uint8_t>(bits_) : 0; }
    constexpr std::uint32_t rgb() const { return kind() == rgb_kind ? bits_ & 0xFFFFFF : 0; }

    friend constexpr bool operator==(Colour, Colour) = default;

private:
    constexpr Colour(std::uint8_t kind, std::uint32_t payload) : bits_(std::uint32_t{kind} << 24 | payload) {}
    std::uint32_t bits_ = 0;
};

// Bits of Cell::flags.
namespace cell_flag {
inline constexpr std::uint8_t bold = 1 << 0;
inline constexpr std::uint8_t italic = 1 << 1;
inline constexpr std::uint8_t strike = 1 << 2;
inline constexpr std::uint8_t hidden = 1 << 3;
inline constexpr int underline_shift = 4;
inline constexpr std::uint8_t underline_mask = 0x7 << underline_shift;
}  // namespace cell_flag

// Underline styles kept in bits 4..6 of the flags.
namespace underline {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t single = 1;
inline constexpr std::uint8_t double_line = 2;
inline constexpr std::uint8_t curly = 3;
inline constexpr std::uint8_t dotted = 4;
inline constexpr std::uint8_t dashed = 5;
}  // namespace underline

inline constexpr std::uint8_t underline_style(std::uint8_t flags) {
    return (flags & cell_flag::underline_mask) >> cell_flag::underline_shift;
}

// The code of the right half of a double-width character.
inline constexpr std::uint32_t continuation = 0;

struct Cell {
    // A Unicode scalar value, a cluster code (U+100000..U+10FFFD) or
    // `continuation`.
    std::uint32_t ch = U' ';
    Colour fg = Colour::default_fg();  // reverse video already applied
    Colour bg = Colour::default_bg();
    std::uint16_t link = 0;  // 0 none, else an index plus one into the link table
    std::uint8_t dim = 0;
    std::uint8_t flags = 0;

    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

static_assert(sizeof(Cell) == 16);

inline constexpr Cell blank_cell{};

// A plain blank as a fresh screen holds it; trailing ones are trimmed from
// rows in the scrollback, in reflow and in selections. Colours of kinds 0
// and 1 carry no payload, so this is the same as being equal to blank_cell.
// A cell has no padding, so comparing its bytes compares its fields.
inline bool is_default_blank(const Cell& c) {
    std::uint64_t have[2];
    std::uint64_t blank[2];
    std::memcpy(have, &c, sizeof(Cell));
    std::memcpy(blank, &blank_cell, sizeof(Cell));
    return have[0] == blank[0] && have[1] == blank[1];
}

}  // namespace term
