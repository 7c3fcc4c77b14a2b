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

// The width every code point of the block starting at `first` has, or -1
// when they differ. `range` is the first range that ends at or after the
// block; it is left on the first that ends at or after the next one.
constexpr int uniform_width(std::uint32_t first, std::size_t& range) {
    const auto& table = width_data::table;
    const std::uint32_t last = first + kBlock - 1;
    while (range < std::size(table) && table[range].last < first) ++range;
    if (range == std::size(table) || table[range].first > last) return 1;
    if (table[range].first <= first && table[range].last >= last) return table[range].width;
    return -1;
}

// The widths of a block that uniform_width finds mixed.
constexpr Block mixed_widths(std::uint32_t first, std::size_t range) {
    Block widths{};
    for (auto& w : widths) w = 1;
    const auto& table = width_data::table;
    for (std::size_t r = range; r < std::size(table) && table[r].first < first + kBlock; ++r) {
        std::uint32_t from = table[r].first > first ? table[r].first - first : 0;
        std::uint32_t to = table[r].last < first + kBlock - 1 ? table[r].last - first : kBlock - 1;
        for (std::uint32_t i = from; i <= to; ++i) widths[i] = table[r].width;
    }
    return widths;
}

constexpr Block filled(std::uint8_t width) {
    Block widths{};
    for (auto& w : widths) w = width;
    return widths;
}

// Walks the blocks, keeping each distinct one once: blocks 0, 1 and 2 are
// those of one width throughout, then the mixed ones as they come. `index`
// sees each block's number and its distinct block, `add` each new distinct
// block. Kept cheap for the compiler: most blocks are of one width and are
// neither filled nor compared.
template <class Index, class Add>
constexpr std::size_t fold_blocks(Index index, Add add) {
    for (std::uint8_t w = 0; w < 3; ++w) add(w, filled(w));
    std::array<Block, 256> mixed{};
    std::size_t count = 0;
    std::size_t range = 0;
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        const int uniform = uniform_width(b * kBlock, range);
        if (uniform >= 0) {
            index(b, static_cast<std::size_t>(uniform));
            continue;
        }
        const Block widths = mixed_widths(b * kBlock, range);
        // The ends are compared first, which settles most pairs quickly.
        std::size_t found = count;
        for (std::size_t d = 0; d < count && found == count; ++d)
            if (mixed[d][0] == widths[0] && mixed[d][kBlock - 1] == widths[kBlock - 1] && mixed[d] == widths) found = d;
        if (found == count) {
            if (3 + count == 256) return 257;  // fails the assertion below
            mixed[count++] = widths;
            add(3 + found, widths);
        }
        index(b, 3 + found);
    }
    return 3 + count;
}

constexpr std::size_t kDistinct = fold_blocks([](std::uint32_t, std::size_t) {}, [](std::size_t, const Block&) {});
static_assert(kDistinct <= 256, "the block index is one byte");

struct Lookup {
    std::array<std::uint8_t, kBlocks> block;
    std::array<Block, kDistinct> widths;
};

constexpr Lookup make_lookup() {
    Lookup lookup{};
    fold_blocks([&lookup](std::uint32_t b, std::size_t i) { lookup.block[b] = static_cast<std::uint8_t>(i); },
                [&lookup](std::size_t i, const Block& widths) { lookup.widths[i] = widths; });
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
