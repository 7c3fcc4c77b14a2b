#include "term/print.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/cluster.h"
#include "core/utf8.h"
#include "term/width_cache.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define TESSALOO_PRINT_AVX2 1
#endif

namespace term {

namespace {

constexpr std::uint32_t zwj = 0x200D;
constexpr std::uint32_t emoji_presentation = 0xFE0F;
constexpr std::uint32_t first_wide_code = 0x1100;  // nothing below it is treated as wide

bool is_regional_indicator(std::uint32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool is_emoji_modifier(std::uint32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool is_cluster_code(std::uint32_t c) { return c >= core::cluster_code_first && c <= core::cluster_code_last; }

std::uint32_t first_char(std::uint32_t code) {
    auto text = core::cluster_text(code);
    if (!text || text->empty()) return code;
    return core::decode_utf8(*text, 0).code;
}

bool ends_with_zwj(std::uint32_t code) {
    auto text = core::cluster_text(code);
    return text && text->ends_with("\u200D");
}

// The cell the last print wrote, when nothing has moved or overwritten it since.
const LastPrint* combining_context(const Terminal& t) {
    if (!t.last_print) return nullptr;
    const LastPrint& lp = *t.last_print;
    if (lp.y != t.y || lp.x != t.x || lp.wrap_pending != t.wrap_pending) return nullptr;
    const auto cols = static_cast<std::size_t>(t.cols);
    if (lp.index >= cols * static_cast<std::size_t>(t.rows)) return nullptr;
    const Cell& cell = t.screen.at(static_cast<int>(lp.index / cols), static_cast<int>(lp.index % cols));
    if (cell.ch != lp.code) return nullptr;
    return &lp;
}

bool joins(const LastPrint& last, std::uint32_t code, int w) {
    const std::uint32_t d = last.code;
    if (w == 0 || d == zwj || last.joiner_last) return true;
    if (is_emoji_modifier(code) && char_width_fast(first_char(d)) == 2) return true;
    return is_regional_indicator(code) && is_regional_indicator(d);
}

void line_feed_for_wrap(Terminal& t) {
    if (t.y == t.bottom) {
        scroll_up(t, t.top, t.bottom, 1, true);
    } else if (t.y + 1 < t.rows) {
        ++t.y;
    }
}

}  // namespace

void put_char(Terminal& t, std::uint32_t code, int width) {
    if (t.wrap_pending || t.x + width > t.cols) {
        if (t.modes.auto_wrap) {
            t.screen.set_wrapped(t.y, true);
            t.x = 0;
            line_feed_for_wrap(t);
        } else {
            t.x = t.cols - width;
        }
        t.wrap_pending = false;
    }
    Cell cell;
    cell.ch = code;
    cell.fg = t.pen.reverse ? t.pen.bg : t.pen.fg;
    cell.bg = t.pen.reverse ? t.pen.fg : t.pen.bg;
    cell.link = t.pen.link;
    cell.dim = t.pen.dim ? 1 : 0;
    cell.flags = t.pen.flags;
    Cell* row = t.modes.insert ? t.screen.row(t.y) : t.screen.write(t.y, t.x + width);
    if (t.modes.insert) {
        std::copy_backward(row + t.x, row + (t.cols - width), row + t.cols);
        repair_wide(t, t.y, t.cols);
    }
    row[t.x] = cell;
    if (width == 2) {
        cell.ch = continuation;
        row[t.x + 1] = cell;
    }
    // A pair can only be broken where a wide character's half lies at the
    // written cells' edges; nothing below U+1100 is wide.
    if (row[t.x].ch == continuation || (t.x > 0 && row[t.x - 1].ch >= first_wide_code)) repair_wide(t, t.y, t.x);
    const int after = t.x + width;
    if ((after < t.cols && row[after].ch == continuation) || row[after - 1].ch >= first_wide_code) {
        repair_wide(t, t.y, after);
    }
    t.repeat_char = code;
    std::size_t index = static_cast<std::size_t>(t.y) * static_cast<std::size_t>(t.cols) + static_cast<std::size_t>(t.x);
    t.x += width;
    if (t.x >= t.cols) {
        t.x = t.cols - 1;
        t.wrap_pending = t.modes.auto_wrap;
    }
    t.last_print = LastPrint{index, code, t.y, t.x, t.wrap_pending, is_cluster_code(code) && ends_with_zwj(code)};
}

void print_char(Terminal& t, std::uint32_t code) {
    if (is_cluster_code(code)) {
        // Never read a literal private-use character as another cluster's code.
        std::string own;
        core::append_utf8(own, code);
        code = core::intern_cluster(own);
    }
    int w = char_width_fast(code);
    if (const LastPrint* lp = combining_context(t); lp && joins(*lp, code, w)) {
        const std::size_t index = lp->index;
        const std::uint32_t before = lp->code;
        // A cell already full of characters keeps its text, and so its end;
        // a full table gives a plain character, which ends with no joiner.
        const bool before_joiner_last = lp->joiner_last;
        std::uint32_t joined = extend_cluster_fast(before, code);
        const bool joiner_last = is_cluster_code(joined) && (joined == before ? before_joiner_last : code == zwj);
        const auto cols = static_cast<std::size_t>(t.cols);
        if (!is_regional_indicator(code)) {
            // The cluster keeps its cell's columns: a modifier or a joined
            // emoji moves the cursor no further. Only a narrow symbol that
            // turns into its emoji form grows into the next column. A
            // cell's width follows from its first code point and, once it
            // holds more than one, from whether that first one is a
            // regional indicator or the second is U+FE0F: only a cell of one
            // code point can grow, by U+FE0F or as a regional indicator.
            const int row = static_cast<int>(index / cols), col = static_cast<int>(index % cols);
            const bool may_widen = code == emoji_presentation || is_regional_indicator(before);
            const bool widens = may_widen && cell_width_fast(joined) > cell_width_fast(before) && col + 1 < t.cols &&
                                !t.wrap_pending;
            if (widens) {
                put_char(t, U' ', 1);  // the pen's colours for the new column
                t.screen.at(row, col + 1).ch = continuation;
            }
            t.screen.at(row, col).ch = joined;
            t.last_print = LastPrint{index, joined, t.y, t.x, t.wrap_pending, joiner_last};
        } else {
            t.y = static_cast<int>(index / cols);
            t.x = static_cast<int>(index % cols);
            t.wrap_pending = false;
            put_char(t, joined, std::min(2, t.cols));
        }
        return;
    }
    if (w == 0) return;
    put_char(t, code, std::min(w, t.cols));
}

namespace {

using CellLanes = std::uint32_t __attribute__((vector_size(sizeof(Cell))));
static_assert(sizeof(CellLanes) == sizeof(Cell) && offsetof(Cell, ch) == 0);

// Cells with the characters of `chars` and everything else of `pen`. Each
// cell is the pen with its character lane set and goes out as one 16-byte
// store: a field-wise copy takes two stores a cell, and storing is what
// bounds this loop.
void write_ascii_cells(Cell* dst, const char* chars, std::size_t count, const Cell& pen) {
    CellLanes lanes;
    std::memcpy(&lanes, &pen, sizeof(Cell));
    lanes[0] = 0;
    auto write = [&](std::size_t k) {
        const CellLanes cell = lanes | CellLanes{static_cast<unsigned char>(chars[k]), 0, 0, 0};
        std::memcpy(static_cast<void*>(dst + k), &cell, sizeof(Cell));
    };
    auto write_four = [&](std::size_t k) {
        write(k);
        write(k + 1);
        write(k + 2);
        write(k + 3);
    };
    // Four at a time: the loop's own counting is then a small part of it.
    // The last four cells are written once more, the same values again
    // where they overlap, which needs no branch on a length that varies at
    // random.
    if (count < 4) {
        for (std::size_t k = 0; k < count; ++k) write(k);
        return;
    }
    for (std::size_t k = 0; k + 4 <= count; k += 4) write_four(k);
    write_four(count - 4);
}

#if TESSALOO_PRINT_AVX2
// Shuffles for two cells from sixteen characters held in both halves of a
// register: row j takes character 2j into the first half's character lane
// and 2j + 1 into the second's; a byte of 0x80 gives zero.
struct CharPicks {
    alignas(32) unsigned char bytes[8][32] = {};
    constexpr CharPicks() {
        for (int j = 0; j < 8; ++j) {
            for (int b = 0; b < 32; ++b) bytes[j][b] = 0x80;
            bytes[j][0] = static_cast<unsigned char>(2 * j);
            bytes[j][16] = static_cast<unsigned char>(2 * j + 1);
        }
    }
};
constexpr CharPicks char_picks;

__attribute__((target("avx2"))) void write_sixteen_cells(Cell* dst, const char* chars, __m256i pen) {
    const __m256i sixteen = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars)));
    auto* out = reinterpret_cast<__m256i*>(dst);
    for (int j = 0; j < 8; ++j) {
        const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(char_picks.bytes[j]));
        _mm256_storeu_si256(out + j, _mm256_or_si256(_mm256_shuffle_epi8(sixteen, pick), pen));
    }
}

// write_ascii_cells for runs of 16 cells or more, two cells a store. As
// there, the last sixteen cells are written once more.
__attribute__((target("avx2"))) void write_ascii_cells_avx2(Cell* dst, const char* chars, std::size_t count,
                                                            const Cell& pen) {
    Cell no_char = pen;
    no_char.ch = 0;
    const __m256i lanes =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&no_char)));
    for (std::size_t k = 0; k + 16 <= count; k += 16) write_sixteen_cells(dst + k, chars + k, lanes);
    write_sixteen_cells(dst + count - 16, chars + count - 16, lanes);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

void write_ascii_run(Cell* dst, const char* chars, std::size_t count, const Cell& pen) {
#if TESSALOO_PRINT_AVX2
    if (count >= 16 && has_avx2()) {
        write_ascii_cells_avx2(dst, chars, count, pen);
        return;
    }
#endif
    write_ascii_cells(dst, chars, count, pen);
}

}  // namespace

void print_ascii(Terminal& t, std::string_view run) {
    if (run.empty()) return;
    std::size_t i = 0;
    // A letter may still join a cluster that ends in a joiner.
    if (t.last_print && (t.last_print->code == zwj || t.last_print->joiner_last)) {
        print_char(t, static_cast<unsigned char>(run[0]));
        i = 1;
        if (run.size() == 1) return;
    }
    if (t.modes.insert) {
        for (; i < run.size(); ++i) put_char(t, static_cast<unsigned char>(run[i]), 1);
        return;
    }
    // The same as put_char of each byte, a row segment at a time: every
    // character is one column wide, so only the segment's two ends can
    // break a double-width pair.
    Cell cell;
    cell.fg = t.pen.reverse ? t.pen.bg : t.pen.fg;
    cell.bg = t.pen.reverse ? t.pen.fg : t.pen.bg;
    cell.link = t.pen.link;
    cell.dim = t.pen.dim ? 1 : 0;
    cell.flags = t.pen.flags;
    if (run.size() - i == 1 && !t.wrap_pending) {
        // One character between colour changes, the commonest run of output
        // that colours every cell: the loop below for a run of one.
        const int x = t.x;
        Cell* row = t.screen.write(t.y, x + 1);
        cell.ch = static_cast<unsigned char>(run[i]);
        std::memcpy(row + x, &cell, sizeof(Cell));
        if (x > 0 && row[x - 1].ch >= first_wide_code) repair_wide(t, t.y, x);
        if (x + 1 < t.cols && row[x + 1].ch == continuation) repair_wide(t, t.y, x + 1);
        if (x + 1 >= t.cols) {
            t.wrap_pending = t.modes.auto_wrap;
        } else {
            t.x = x + 1;
        }
        t.repeat_char = cell.ch;
        const std::size_t index = static_cast<std::size_t>(t.y) * static_cast<std::size_t>(t.cols) + static_cast<std::size_t>(x);
        t.last_print = LastPrint{index, cell.ch, t.y, t.x, t.wrap_pending};
        return;
    }
    std::uint32_t last = 0;
    int last_x = 0;
    while (i < run.size()) {
        if (t.wrap_pending) {
            if (t.modes.auto_wrap) {
                t.screen.set_wrapped(t.y, true);
                t.x = 0;
                line_feed_for_wrap(t);
            }
            t.wrap_pending = false;
        }
        const int start = t.x;
        const std::size_t count = std::min(run.size() - i, static_cast<std::size_t>(t.cols - start));
        Cell* row = t.screen.write(t.y, start + static_cast<int>(count)) + start;
        write_ascii_run(row, run.data() + i, count, cell);
        const int end = start + static_cast<int>(count);
        // A pair can only be broken where a wide character's half lies just
        // outside the segment; nothing below U+1100 is wide.
        if (start > 0 && row[-1].ch >= first_wide_code) repair_wide(t, t.y, start);
        if (end < t.cols && row[count].ch == continuation) repair_wide(t, t.y, end);
        i += count;
        last = static_cast<unsigned char>(run[i - 1]);
        last_x = end - 1;
        t.x = end;
        if (t.x >= t.cols) {
            t.x = t.cols - 1;
            t.wrap_pending = t.modes.auto_wrap;
            if (!t.modes.auto_wrap && i < run.size()) {
                // Without auto-wrap the characters that do not fit all land on
                // the last column; only the final one stays.
                cell.ch = static_cast<unsigned char>(run.back());
                t.screen.at(t.y, t.x) = cell;
                last = cell.ch;
                last_x = t.x;
                i = run.size();
            }
        }
    }
    t.repeat_char = last;
    std::size_t index = static_cast<std::size_t>(t.y) * static_cast<std::size_t>(t.cols) + static_cast<std::size_t>(last_x);
    t.last_print = LastPrint{index, last, t.y, t.x, t.wrap_pending};
}

}  // namespace term
