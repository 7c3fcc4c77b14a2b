#include "core/alpha.h"

#include <algorithm>
#include <iterator>

#include "core/alpha_table.h"

namespace core {

bool is_alphabetic(std::uint32_t ch) {
    // ASCII needs no search.
    if (ch < 0x80) return (ch | 0x20) >= 'a' && (ch | 0x20) <= 'z';
    // The first range ending at or after ch holds it when it starts at or before it.
    const auto* end = std::end(alpha_data::table);
    const auto* it = std::lower_bound(std::begin(alpha_data::table), end, ch,
                                      [](const alpha_data::Range& r, std::uint32_t c) { return r.last < c; });
    return it != end && it->first <= ch;
}

}  // namespace core
