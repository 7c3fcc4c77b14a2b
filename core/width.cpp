#include "core/width.h"

#include <array>
#include <iterator>

#include "core/utf8.h"
#include "core/width_table.h"

namespace core {

namespace {

// The range table answers every code point by a binary search. The planes
// that terminal text draws from (below kDirectEnd) are also unfolded, at
// compile time and from that same table, into a two-level lookup: a block
// index per kBlock code points naming one of the distinct blocks of widths.
constexpr std::uint32_t kBlock = 128;
constexpr std::uint32_t kDirectEnd = 0x20000;
constexpr std::uint32_t kBlocks = kDirectEnd / kBlock;

std::uint8_t search_width(std::uint32_t ch) {
    // Written without data-dependent branches: text mixes scripts, and
    // mispredicted branches would cost more than the steps.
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

using Block = std::array<std::uint8_t, kBlock>;

// The widths of the block starting at `first`; `range` is the first range
// that ends at or after it and is left on the first that ends after the block.
constexpr Block block_widths(std::uint32_t first, std::size_t& range) {
    Block widths{};
    for (auto& w : widths) w = 1;
    const auto& table = width_data::table;
    while (range < std::size(table) && table[range].last < first) ++range;
    for (std::size_t r = range; r < std::size(table) && table[r].first < first + kBlock; ++r) {
        std::uint32_t from = table[r].first > first ? table[r].first - first : 0;
        std::uint32_t to = table[r].last < first + kBlock - 1 ? table[r].last - first : kBlock - 1;
        for (std::uint32_t i = from; i <= to; ++i) widths[i] = table[r].width;
    }
    return widths;
}

// Walks the blocks, keeping each distinct one once; `emit` sees each block's
// number, its widths and whether it is new.
template <class Emit>
constexpr std::size_t fold_blocks(Emit emit) {
    // Blocks are told apart by a hash first: comparing whole blocks against
    // every distinct one would cost the compiler too many steps.
    auto hash = [](const Block& widths) {
        std::uint64_t h = 1469598103934665603u;
        for (std::uint8_t w : widths) h = (h ^ w) * 1099511628211u;
        return h;
    };
    std::array<Block, 256> distinct{};
    std::array<std::uint64_t, 256> hashes{};
    std::size_t count = 0;
    std::size_t range = 0;
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        Block widths = block_widths(b * kBlock, range);
        std::uint64_t h = hash(widths);
        std::size_t found = count;
        for (std::size_t d = 0; d < count && found == count; ++d)
            if (hashes[d] == h && distinct[d] == widths) found = d;
        if (found == count) {
            if (count == distinct.size()) return count + 1;  // fails the assertion below
            hashes[count] = h;
            distinct[count++] = widths;
        }
        emit(b, found, widths);
    }
    return count;
}

constexpr std::size_t kDistinct = fold_blocks([](std::uint32_t, std::size_t, const Block&) {});
static_assert(kDistinct <= 256, "the block index is one byte");

struct Lookup {
    std::array<std::uint8_t, kBlocks> block;
    std::array<Block, kDistinct> widths;
};

constexpr Lookup make_lookup() {
    Lookup lookup{};
    fold_blocks([&lookup](std::uint32_t b, std::size_t index, const Block& widths) {
        lookup.block[b] = static_cast<std::uint8_t>(index);
        lookup.widths[index] = widths;
    });
    return lookup;
}

constexpr Lookup kLookup = make_lookup();

}  // namespace

std::uint8_t char_width(std::uint32_t ch) {
    if (ch < kDirectEnd) return kLookup.widths[kLookup.block[ch / kBlock]][ch % kBlock];
    return search_width(ch);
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
