#include "term/width_cache.h"

#include <array>
#include <memory>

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

constexpr std::size_t join_memo_size = 1024;
constexpr std::size_t cluster_memo_size = 1024;

struct Join {
    std::uint32_t code = 0;
    std::uint32_t next = 0;
    std::uint32_t joined = 0;
    bool used = false;
};

}  // namespace

std::uint8_t char_width_fast(std::uint32_t code) {
    if (code < planes_size) return plane_widths()[code];
    return core::char_width(code);
}

std::uint8_t cell_width_fast(std::uint32_t code) {
    if (code < core::cluster_code_first) return char_width_fast(code);
    // A cluster code's width never changes once it stands for a text; a code
    // without a text yet is asked again every time.
    struct Width {
        std::uint32_t code = 0;
        std::uint8_t width = 0;
    };
    thread_local std::array<Width, cluster_memo_size> memo{};
    Width& slot = memo[code % cluster_memo_size];
    if (slot.code == code) return slot.width;
    std::uint8_t width = core::cell_width(code);
    if (core::cluster_text(code)) slot = Width{code, width};
    return width;
}

std::uint32_t extend_cluster_fast(std::uint32_t code, std::uint32_t next) {
    thread_local std::array<Join, join_memo_size> memo{};
    Join& slot = memo[(code * 31u + next * 0x9E3779B1u) % join_memo_size];
    if (slot.used && slot.code == code && slot.next == next) return slot.joined;
    slot = Join{code, next, core::extend_cluster(code, next), true};
    return slot.joined;
}

}  // namespace term
