#include "core/width.h"

#include <iterator>

#include "core/utf8.h"
#include "core/width_table.h"

namespace core {

std::uint8_t char_width(std::uint32_t ch) {
    // Printable ASCII, by far the most common case, needs no search.
    if (ch >= 0x20 && ch < 0x7F) return 1;
    // Binary search for the last range whose first code point is at or below
    // ch, written without data-dependent branches: terminal text mixes
    // scripts, and mispredicted branches would cost more than the steps.
    const width_data::Range* base = std::begin(width_data::table);
    std::size_t count = std::size(width_data::table);
    while (count > 1) {
        std::size_t half = count / 2;
        base = base[half].first <= ch ? base + half : base;
        count -= half;
    }
    if (ch < base->first || ch > base->last) return 1;
    return base->width;
}

std::size_t text_width(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar c = decode_utf8(text, pos);
        columns += char_width(c.code);
        pos += c.length;
    }
    return columns;
}

}  // namespace core
