#include "core/width.h"

#include <algorithm>
#include <iterator>

#include "core/utf8.h"
#include "core/width_table.h"

namespace core {

std::uint8_t char_width(std::uint32_t ch) {
    using width_data::Range;
    // The last range whose first code point is at or below ch.
    const Range* after = std::upper_bound(std::begin(width_data::table), std::end(width_data::table), ch,
                                          [](std::uint32_t c, const Range& r) { return c < r.first; });
    if (after == std::begin(width_data::table)) return 1;
    const Range& range = *std::prev(after);
    return ch <= range.last ? range.width : 1;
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
