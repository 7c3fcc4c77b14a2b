#include "term/parser.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace term {

namespace {

constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t can = 0x18;
constexpr std::uint8_t sub = 0x1A;
constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t del = 0x7F;
constexpr std::uint32_t replacement = 0xFFFD;

bool is_c0(std::uint8_t b) { return b < 0x20; }

// Length of the UTF-8 character a lead byte starts, 0 for a byte that
// cannot start one.
std::uint8_t utf8_length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether `b` may be the byte after `lead`: the second byte of some lead
// bytes has a narrower range (no overlong forms, surrogates or values above
// U+10FFFF).
bool second_byte_fits(std::uint8_t lead, std::uint8_t b) {
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    switch (lead) {
    case 0xE0: lo = 0xA0; break;
    case 0xED: hi = 0x9F; break;
    case 0xF0: lo = 0x90; break;
    case 0xF4: hi = 0x8F; break;
    default: break;
    }
    return b >= lo && b <= hi;
}

// Whether `b` may follow the bytes so far.
bool continues(const std::array<std::uint8_t, 4>& pending, std::uint8_t len, std::uint8_t b) {
    if (len == 1) return second_byte_fits(pending[0], b);
    return b >= 0x80 && b <= 0xBF;
}

std::uint32_t decode(const std::array<std::uint8_t, 4>& bytes, std::uint8_t len) {
    static constexpr std::uint8_t lead_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t code = bytes[0] & lead_mask[len];
    for (std::uint8_t i = 1; i < len; ++i) code = (code << 6) | (bytes[i] & 0x3F);
    return code;
}

// The well-formed character of `need` (2 to 4) bytes at p, all readable, in
// `code`; false when the bytes do not form one. Read straight from the
// buffer: gathering the bytes into an array first made every character wait
// for a store to reach a load.
bool decode_in_place(const std::uint8_t* p, std::uint8_t need, std::uint32_t& code) {
    if (!second_byte_fits(p[0], p[1])) return false;
    auto tail = [](std::uint8_t b) { return static_cast<std::uint32_t>(b & 0x3F); };
    auto is_tail = [](std::uint8_t b) { return b >= 0x80 && b <= 0xBF; };
    if (need == 2) {
        code = static_cast<std::uint32_t>(p[0] & 0x1F) << 6 | tail(p[1]);
        return true;
    }
    if (!is_tail(p[2])) return false;
    if (need == 3) {
        code = static_cast<std::uint32_t>(p[0] & 0x0F) << 12 | tail(p[1]) << 6 | tail(p[2]);
        return true;
    }
    if (!is_tail(p[3])) return false;
    code = static_cast<std::uint32_t>(p[0] & 0x07) << 18 | tail(p[1]) << 12 | tail(p[2]) << 6 | tail(p[3]);
    return true;
}

// Incremental UTF-8 decoding: each ill-formed sequence (the longest prefix
// that could start a valid character) gives one U+FFFD.
template <class Emit>
void decode_byte(std::array<std::uint8_t, 4>& pending, std::uint8_t& len, std::uint8_t& need, std::uint8_t b,
                 Emit&& emit) {
    for (;;) {
        if (len == 0) {
            if (b < 0x80) {
                emit(b);
                return;
            }
            need = utf8_length(b);
            if (need == 0) {
                emit(replacement);
                return;
            }
            pending[0] = b;
            len = 1;
            return;
        }
        if (continues(pending, len, b)) {
            pending[len++] = b;
            if (len == need) {
                emit(decode(pending, len));
                len = 0;
            }
            return;
        }
        emit(replacement);
        len = 0;  // and `b` starts afresh
    }
}

void csi_start(ParserState& s) {
    s.param_len = 0;
    s.intermediate_len = 0;
    s.csi_malformed = false;
    CsiSequence& q = s.csi;
    q.marker = 0;
    q.param_count = 1;
    q.value_count = 1;
    q.values[0] = CsiSequence::empty;
    q.param_start[0] = 0;
}

// One byte between CSI and the final byte (0x20..0x3F, 0x7F, 0x80..0xFF).
// Bytes after the first 64 are dropped; the sequence still completes.
void csi_byte(ParserState& s, std::uint8_t b) {
    if (s.param_len >= ParserState::max_param_bytes) return;
    const bool first = s.param_len == 0;
    ++s.param_len;
    if (s.csi_malformed) return;
    CsiSequence& q = s.csi;
    if (b >= 0x20 && b <= 0x2F) {
        s.intermediates[s.intermediate_len++] = static_cast<char>(b);
        return;
    }
    if (s.intermediate_len > 0) {
        s.csi_malformed = true;  // a parameter byte after an intermediate
        return;
    }
    if (b >= '0' && b <= '9') {
        std::int32_t& v = q.values[q.value_count - 1];
        v = std::min((v == CsiSequence::empty ? 0 : v) * 10 + (b - '0'), CsiSequence::max_value);
    } else if (b == ':' || b == ';') {
        // 64 parameter bytes make at most 65 values, so this never overflows.
        if (b == ';') q.param_start[q.param_count++] = static_cast<std::uint8_t>(q.value_count);
        q.values[q.value_count++] = CsiSequence::empty;
    } else if (first && (b == '<' || b == '=' || b == '>' || b == '?')) {
        q.marker = static_cast<char>(b);
    } else {
        s.csi_malformed = true;
    }
}

// The sequence as it stands at its final byte, or null when it is malformed.
const CsiSequence* csi_finish(ParserState& s, std::uint8_t final) {
    if (s.csi_malformed) return nullptr;
    CsiSequence& q = s.csi;
    q.param_start[q.param_count] = static_cast<std::uint8_t>(q.value_count);
    q.final = static_cast<char>(final);
    q.intermediates = std::string_view(s.intermediates.data(), s.intermediate_len);
    return &q;
}

// The end of the run of printable ASCII (0x20..0x7E) starting at p, many
// bytes at a time while all of them are printable.
const std::uint8_t* printable_run_end(const std::uint8_t* p, const std::uint8_t* end) {
    // No run or a run of one, as at control bytes and between colour
    // changes, is told from the bytes themselves: the answer of the wide
    // reads below comes later, and the parser's next step waits for it.
    if (p == end || *p < 0x20 || *p >= del) return p;
    if (end - p < 2 || p[1] < 0x20 || p[1] >= del) return p + 1;
#if defined(__SSE2__)
    // Sixteen at a time first. Read as signed bytes, the printable ones are
    // those above 0x1F and below 0x7F: bytes of 0x80 and above are negative.
    const __m128i below_space = _mm_set1_epi8(0x1F);
    const __m128i del_byte = _mm_set1_epi8(0x7F);
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(x, below_space), _mm_cmplt_epi8(x, del_byte));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(printable)) & 0xFFFFu;
        if (others != 0) return p + __builtin_ctz(others);
        p += 16;
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        // A high bit set in any of: the byte is 0x80 or above; the byte is
        // below 0x20; the byte is 0x7F (x ^ 0x7F..7F has a zero byte). The
        // two subtraction tests are exact for bytes below 0x80, and a byte
        // of 0x80 or above is caught by the first test already.
        const std::uint64_t high = x & highs;
        const std::uint64_t below_space = (x - ones * 0x20) & ~x & highs;
        const std::uint64_t y = x ^ (ones * 0x7F);
        const std::uint64_t is_del = (y - ones) & ~y & highs;
        // Borrows only run towards later bytes, so the first marked byte is
        // exact and the run ends there.
        if (const std::uint64_t marked = high | below_space | is_del; marked != 0) {
            return p + __builtin_ctzll(marked) / 8;
        }
        p += 8;
    }
    while (p < end && *p >= 0x20 && *p < del) ++p;
    return p;
}

// The number of 1 to 8 digits at p, clamped to max_value; the eight bytes
// from p must be readable.
std::int32_t digits_value(const std::uint8_t* p, int digits) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // The digits as values, moved to the top bytes, the last digit in the
    // top byte; then pairs, fours and eights of digits are combined. Bytes
    // after the digits may borrow, but only from later bytes, which the
    // shift drops.
    std::uint64_t d = (x - ones * '0') << (8 * (8 - digits));
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0x00000000FFFFFFFFull;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(d, CsiSequence::max_value));
}

// Reads the number of at most seven digits at p when eight bytes are there
// to look at, without a branch per digit (the lengths of the numbers in
// colour sequences vary at random); the result is clamped to max_value as
// digit by digit. False, with p and v untouched, when the number is longer
// or the bytes are too few: the caller then reads it digit by digit.
bool short_number(const std::uint8_t*& p, const std::uint8_t* end, std::int32_t& v) {
    if (end - p < 8) return false;
    // One digit, as in the 5 and 2 of extended colours, is read directly:
    // the branch then mostly goes the same way at the same place.
    if (static_cast<unsigned>(p[0] - '0') < 10 && static_cast<unsigned>(p[1] - '0') >= 10) {
        v = p[0] - '0';
        ++p;
        return true;
    }
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // A high bit marks a byte above '9', below '0', or of 0x80 and above.
    // Carries and borrows only run towards later bytes, so the first marked
    // byte is exact.
    const std::uint64_t not_digit = ((x + ones * (0x7F - '9')) | (x - ones * '0') | x) & highs;
    if (not_digit == 0) return false;
    const int digits = __builtin_ctzll(not_digit) / 8;
    if (digits == 0) {
        v = 0;
        return true;
    }
    v = digits_value(p, digits);
    p += digits;
    return true;
}

// The number of 0 to 4 digits at p (0 for none), as digits_value reads
// it, a step shorter: colours and positions have at most four digits.
std::int32_t four_digits_value(const std::uint8_t* p, int digits) {
    std::uint32_t x;
    std::memcpy(&x, p, 4);
    std::uint64_t d = std::uint64_t{x - 0x30303030u} << (8 * (4 - digits)) & 0xFFFFFFFFull;
    d = (d * 10 + (d >> 8)) & 0x00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0xFFFFull;
    return static_cast<std::int32_t>(d);
}

// Whether one of the eight bytes at p lies outside '0' to ';' (digits, ':'
// and ';'), that is, the sequence may end within them: such short sequences
// read as fast one number after the other.
bool ends_within_eight(const std::uint8_t* p) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    // A high bit for a byte above ';', below '0', or of 0x80 and above;
    // carries and borrows only reach later bytes, after one already marked.
    const std::uint64_t outside = ((x + ones * (0x7F - ';')) | (x - ones * '0') | x) & highs;
    return outside != 0;
}

#if defined(__SSE2__)
// Which of the 32 bytes at p are digits and which are semicolons, a bit a byte.
struct CsiMasks {
    std::uint64_t digits = 0;
    std::uint64_t semicolons = 0;
};

CsiMasks csi_masks(const std::uint8_t* p) {
    CsiMasks m;
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i semicolon = _mm_set1_epi8(';');
    for (int k = 0; k < 2; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i value = _mm_sub_epi8(x, zero);
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
        const auto digit_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(digit));
        const auto semicolon_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, semicolon)));
        m.digits |= std::uint64_t{digit_bits} << (16 * k);
        m.semicolons |= std::uint64_t{semicolon_bits} << (16 * k);
    }
    return m;
}
#endif

class Machine {
public:
    Machine(ParserState& s, Executor& ex) : s_(s), ex_(ex) {}

    void run(const std::uint8_t* p, const std::uint8_t* end) {
        while (p < end) {
            switch (s_.mode) {
            case ParserMode::ground: p = ground(p, end); break;
            case ParserMode::escape:
                escape(*p++);
                break;
            case ParserMode::escape_intermediate: escape_intermediate(*p++); break;
            case ParserMode::csi: p = csi(p, end); break;
            case ParserMode::string: p = string(p, end); break;
            case ParserMode::string_escape: string_escape(*p++); break;
            }
        }
    }

private:
    const std::uint8_t* ground(const std::uint8_t* p, const std::uint8_t* end) {
        if (s_.pending_len == 0) {
            const std::uint8_t* run = p;
            p = printable_run_end(p, end);
            if (p > run) {
                ex_.print_ascii({reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run)});
                return p;
            }
        }
        if (s_.pending_len == 0 && *p >= 0x80) {
            // Whole well-formed characters in the buffer are decoded at once,
            // one after the other; anything else goes byte by byte through
            // the pending bytes.
            const std::uint8_t* from = p;
            while (p < end && *p >= 0x80) {
                const std::uint8_t need = utf8_length(*p);
                if (need == 0 || end - p < need) break;
                std::uint32_t code = 0;
                if (!decode_in_place(p, need, code)) break;
                ex_.print(code);
                p += need;
            }
            if (p > from) return p;
        }
        std::uint8_t b = *p++;
        if (b == esc) {
            drop_pending();
            if (const std::uint8_t* after = whole_csi(p, end)) return after;
            s_.mode = ParserMode::escape;
        } else if (is_c0(b)) {
            drop_pending();
            ex_.execute(b);
        } else if (b == del) {
            drop_pending();
        } else {
            decode_byte(s_.pending, s_.pending_len, s_.pending_need, b, [this](std::uint32_t code) { ex_.print(code); });
        }
        return p;
    }

    // A control sequence that lies whole in the buffer and holds only a
    // marker, digits, ':' and ';' (nearly all of them) is parsed and
    // dispatched here in one pass; it gives exactly what the byte-by-byte
    // states give. Null when the sequence is anything else, or longer, or cut
    // by the end of the buffer: the states then take it from the '['.
    const std::uint8_t* whole_csi(const std::uint8_t* p, const std::uint8_t* end) {
        if (p >= end || *p != '[') return nullptr;
#if defined(__SSE2__)
        if (const std::uint8_t* after = plain_csi(p + 1, end)) return after;
#endif
        const std::uint8_t* start = p + 1;
        const std::uint8_t* q = start;
        CsiSequence& seq = s_.csi;
        seq.marker = 0;
        if (q < end && (*q == '<' || *q == '=' || *q == '>' || *q == '?')) seq.marker = static_cast<char>(*q++);
        seq.param_count = 1;
        seq.value_count = 1;
        seq.param_start[0] = 0;
        constexpr auto max_bytes = static_cast<std::ptrdiff_t>(ParserState::max_param_bytes);
        for (;;) {
            const std::uint8_t* number = q;
            std::int32_t v = 0;
            if (!short_number(q, end, v)) {
                while (q < end && static_cast<unsigned>(*q - '0') < 10) {
                    v = std::min(v * 10 + (*q - '0'), CsiSequence::max_value);
                    ++q;
                }
            }
            if (q == end) return nullptr;
            seq.values[seq.value_count - 1] = q > number ? v : CsiSequence::empty;
            const std::uint8_t b = *q;
            if (b >= 0x40 && b <= 0x7E) {
                if (q - start > max_bytes) return nullptr;
                seq.param_start[seq.param_count] = static_cast<std::uint8_t>(seq.value_count);
                seq.final = static_cast<char>(b);
                seq.intermediates = {};
                ex_.csi(seq);
                return q + 1;
            }
            // Past 64 bytes the states keep only the first 64; leave it to them.
            if (q - start >= max_bytes) return nullptr;
            if (b == ';') {
                seq.param_start[seq.param_count++] = static_cast<std::uint8_t>(seq.value_count);
            } else if (b != ':') {
                return nullptr;
            }
            ++seq.value_count;
            ++q;
        }
    }

#if defined(__SSE2__)
    // The commonest long control sequence, numbers of at most four digits
    // separated by semicolons and a final byte after the first eight and
    // within the first 64 bytes (colours), parsed from masks of its bytes:
    // the numbers are then read side by side instead of each waiting for
    // the end of the one before. Null for anything else, or with fewer than
    // 68 bytes left to look at (the masks read 64 bytes, a number four):
    // whole_csi's loop then takes it. `start` is the byte after the '['.
    const std::uint8_t* plain_csi(const std::uint8_t* start, const std::uint8_t* end) {
        constexpr std::ptrdiff_t window = 64;
        if (end - start < window + 4) return nullptr;
        if (ends_within_eight(start)) return nullptr;
        CsiMasks m = csi_masks(start);
        if ((m.digits | m.semicolons) == 0xFFFFFFFFull) {
            const CsiMasks rest = csi_masks(start + 32);
            m.digits |= rest.digits << 32;
            m.semicolons |= rest.semicolons << 32;
        }
        const std::uint64_t others = ~(m.digits | m.semicolons);
        if (others == 0) return nullptr;
        const int final_at = __builtin_ctzll(others);
        const std::uint8_t final = start[final_at];
        if (final < 0x40 || final > 0x7E) return nullptr;
        const std::uint64_t before_final = (std::uint64_t{1} << final_at) - 1;
        const std::uint64_t digits = m.digits & before_final;
        if ((digits & digits >> 1 & digits >> 2 & digits >> 3 & digits >> 4) != 0) return nullptr;
        // Each parameter ends at a semicolon or at the final byte.
        std::uint64_t ends = (m.semicolons & before_final) | std::uint64_t{1} << final_at;
        CsiSequence& seq = s_.csi;
        std::size_t count = 0;
        int from = 0;
        while (ends != 0) {
            const int to = __builtin_ctzll(ends);
            ends &= ends - 1;
            const std::int32_t v = four_digits_value(start + from, to - from);
            seq.values[count] = to == from ? CsiSequence::empty : v;
            seq.param_start[count] = static_cast<std::uint8_t>(count);
            ++count;
            from = to + 1;
        }
        seq.marker = 0;
        seq.param_count = count;
        seq.value_count = count;
        seq.param_start[count] = static_cast<std::uint8_t>(count);
        seq.final = static_cast<char>(final);
        seq.intermediates = {};
        ex_.csi(seq);
        return start + final_at + 1;
    }
#endif

    void drop_pending() {
        if (s_.pending_len == 0) return;
        s_.pending_len = 0;
        ex_.print(replacement);
    }

    // The byte after ESC.
    void escape(std::uint8_t b) {
        s_.mode = ParserMode::ground;
        if (b == can || b == sub) return;
        if (b == esc) {
            s_.mode = ParserMode::escape;
        } else if (is_c0(b)) {
            ex_.execute(b);
            s_.mode = ParserMode::escape;
        } else if (b >= 0x20 && b <= 0x2F) {
            s_.escape_intermediate = b;
            s_.escape_intermediate_count = 1;
            s_.mode = ParserMode::escape_intermediate;
        } else if (b == 'P' || b == 'X' || b == ']' || b == '^' || b == '_') {
            s_.string.clear();
            s_.string_is_osc = b == ']';
            s_.mode = ParserMode::string;
        } else if (b == '[') {
            csi_start(s_);
            s_.mode = ParserMode::csi;
        } else {
            ex_.escape(b);
        }
    }

    void escape_intermediate(std::uint8_t b) {
        if (b >= 0x30 && b <= 0x7E) {
            s_.mode = ParserMode::ground;
            if (s_.escape_intermediate_count == 1) ex_.escape_designate(s_.escape_intermediate, b);
        } else if (b == can || b == sub) {
            s_.mode = ParserMode::ground;
        } else if (b >= 0x20 && b <= 0x2F) {
            if (s_.escape_intermediate_count < 2) ++s_.escape_intermediate_count;
        } else if (b == esc) {
            s_.mode = ParserMode::escape;
        } else if (is_c0(b)) {
            ex_.execute(b);
        }
    }

    const std::uint8_t* csi(const std::uint8_t* p, const std::uint8_t* end) {
        while (p < end) {
            if (*p >= '0' && *p <= '9' && !s_.csi_malformed && s_.intermediate_len == 0) {
                p = digits(p, end);
                continue;
            }
            std::uint8_t b = *p++;
            if (b >= 0x40 && b <= 0x7E) {
                s_.mode = ParserMode::ground;
                if (const CsiSequence* seq = csi_finish(s_, b)) ex_.csi(*seq);
                return p;
            }
            if (b == can || b == sub) {
                s_.mode = ParserMode::ground;
                return p;
            }
            if (b == esc) {
                s_.mode = ParserMode::escape;
                return p;
            }
            if (is_c0(b)) {
                ex_.execute(b);
                // A control may have reset the terminal; the state says where we are.
                if (s_.mode != ParserMode::csi) return p;
                continue;
            }
            csi_byte(s_, b);
        }
        return p;
    }

    // A run of digits of a parameter, kept in a register until it ends: the
    // same as csi_byte of each digit.
    const std::uint8_t* digits(const std::uint8_t* p, const std::uint8_t* end) {
        CsiSequence& q = s_.csi;
        std::int32_t& slot = q.values[q.value_count - 1];
        std::int32_t v = slot == CsiSequence::empty ? 0 : slot;
        std::size_t len = s_.param_len;
        while (p < end && *p >= '0' && *p <= '9') {
            if (len < ParserState::max_param_bytes) {
                v = std::min(v * 10 + (*p - '0'), CsiSequence::max_value);
                ++len;
            }
            ++p;
        }
        if (len > s_.param_len) slot = v;
        s_.param_len = len;
        return p;
    }

    std::size_t string_limit() const {
        if (s_.string_is_osc && s_.string.size() >= 3 && s_.string.compare(0, 3, "52;") == 0)
            return ParserState::max_clipboard_string_bytes;
        return ParserState::max_string_bytes;
    }

    const std::uint8_t* string(const std::uint8_t* p, const std::uint8_t* end) {
        while (p < end) {
            const std::uint8_t* run = p;
            while (p < end && *p >= 0x20) ++p;
            if (p > run) append_string(run, p);
            if (p == end) return p;
            std::uint8_t b = *p++;
            if (b == bel) {
                s_.mode = ParserMode::ground;
                dispatch_string();
                return p;
            }
            if (b == can || b == sub) {
                s_.string.clear();
                s_.mode = ParserMode::ground;
                return p;
            }
            if (b == esc) {
                s_.mode = ParserMode::string_escape;
                return p;
            }
            // other C0 bytes are ignored inside strings
        }
        return p;
    }

    void append_string(const std::uint8_t* from, const std::uint8_t* to) {
        std::size_t size = s_.string.size();
        // The limit can only grow once the first three bytes are in, so
        // append those first.
        while (from < to && size < 3 && size < ParserState::max_string_bytes) {
            s_.string.push_back(static_cast<char>(*from++));
            ++size;
        }
        std::size_t limit = string_limit();
        if (size >= limit || from == to) return;
        std::size_t take = std::min<std::size_t>(limit - size, static_cast<std::size_t>(to - from));
        s_.string.append(reinterpret_cast<const char*>(from), take);
    }

    void string_escape(std::uint8_t b) {
        s_.mode = ParserMode::ground;
        dispatch_string();
        if (b != '\\') escape(b);
    }

    void dispatch_string() {
        std::string text = std::move(s_.string);
        s_.string.clear();
        if (s_.string_is_osc) ex_.osc(sanitize_utf8(text));
    }

    ParserState& s_;
    Executor& ex_;
};

}  // namespace

std::string sanitize_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::array<std::uint8_t, 4> pending{};
    std::uint8_t len = 0;
    std::uint8_t need = 0;
    auto emit = [&out](std::uint32_t code) { core::append_utf8(out, code); };
    for (char c : bytes) decode_byte(pending, len, need, static_cast<std::uint8_t>(c), emit);
    if (len > 0) emit(replacement);
    return out;
}

void parse_bytes(ParserState& state, std::string_view bytes, Executor& ex) {
    Machine m(state, ex);
    auto p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    m.run(p, p + bytes.size());
}

}  // namespace term
