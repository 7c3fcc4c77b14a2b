#include "term/width_cache.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/cluster.h"
#include "core/width.h"

namespace term {

namespace {

// The Basic and Supplementary Multilingual Planes: every script in use and
// the emoji.
constexpr std::uint32_t planes_size = 0x20000;

struct PlanesWidths {
    std::unique_ptr<std::uint8_t[]> widths{new std::uint8_t[planes_size]};
    PlanesWidths() {
        for (std::uint32_t c = 0; c < planes_size; ++c) widths[c] = core::char_width(c);
    }
};

const std::uint8_t* plane_widths() {
    static const PlanesWidths table;  // filled once, then only read
    return table.widths.get();
}

// The joins asked for so far, in an open-addressed table that grows with
// them: text with many different marks (every letter with every accent)
// would keep evicting each other from a fixed memo. Past max_joins the
// table starts again empty, which bounds its memory.
class JoinMemo {
public:
    static constexpr std::size_t max_joins = std::size_t{1} << 16;

    std::uint32_t find_or_add(std::uint32_t code, std::uint32_t next) {
        const std::uint64_t key = std::uint64_t{code} << 32 | next;
        if (slots_.empty() || count_ * 2 >= slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.key == key) return slot.joined;
            if (slot.key == empty) {
                slot = Slot{key, core::extend_cluster(code, next)};
                ++count_;
                return slot.joined;
            }
        }
    }

private:
    // No code point or cluster code reaches 2^32 - 1, so no key is this.
    static constexpr std::uint64_t empty = ~std::uint64_t{0};

    struct Slot {
        std::uint64_t key = empty;
        std::uint32_t joined = 0;
    };

    static std::size_t hash(std::uint64_t key) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        if (count_ >= max_joins) {
            old.clear();
            count_ = 0;
        }
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key == empty) continue;
            std::size_t i = hash(slot.key) & mask;
            while (slots_[i].key != empty) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace

std::uint8_t char_width_fast(std::uint32_t code) {
    if (code < planes_size) return plane_widths()[code];
    return core::char_width(code);
}

std::uint8_t cell_width_fast(std::uint32_t code) {
    if (code < core::cluster_code_first) return char_width_fast(code);
    // A cluster code's width never changes once it stands for a text; a code
    // without a text yet is asked again every time. Cluster codes are
    // handed out in order from the first, so they index the memo directly.
    constexpr std::uint8_t unknown = 0xFF;
    thread_local std::vector<std::uint8_t> memo;
    const std::size_t index = code - core::cluster_code_first;
    if (index < memo.size() && memo[index] != unknown) return memo[index];
    std::uint8_t width = core::cell_width(code);
    if (core::cluster_text(code)) {
        if (index >= memo.size()) memo.resize(std::max(index + 1, memo.size() * 2), unknown);
        memo[index] = width;
    }
    return width;
}

std::uint32_t extend_cluster_fast(std::uint32_t code, std::uint32_t next) {
    thread_local JoinMemo memo;
    return memo.find_or_add(code, next);
}

}  // namespace term
