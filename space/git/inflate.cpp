/*
 * Decompresses one zlib stream into memory, with a ceiling on the output size, and reports how
 * many input bytes it took. inflate_zlib checks the header, then handles blocks until one is
 * marked last: stored bytes are copied, while fixed and dynamic blocks set up two Huffman codes
 * and share one decoding loop. Reader keeps the position across blocks, and the growing output
 * doubles as the window that back references copy from. Inner errors travel as exceptions and
 * become error texts at the outermost function.
 */
#include "space/git/inflate.h"

#include <array>
#include <cstdint>

namespace git {

namespace {

constexpr int kMaxBits = 15;
// The largest alphabet here, so one Huffman type can also hold the smaller distance and code
// length codes.
constexpr int kLiteralCodes = 288;
constexpr int kDistanceCodes = 30;

// Indexed by the length symbol less 257: symbol 266 gives index 9, base 13 and one extra bit, so a
// length of 13 or 14.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Works like the length tables: distance symbol 4 has base 5 and one extra bit, so it means 5 or
// 6.
constexpr std::array<std::uint16_t, 30> kDistanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                     33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code length code lengths come in.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Thrown for malformed or cut-off input and caught in inflate_zlib.
struct Damaged {};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
    // count[0] holds the symbols that have no code; decode starts at length 1 and never looks at
    // it.
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, kLiteralCodes> symbol{};
};

// False when the lengths over-fill the code.
bool build(Huffman& h, const std::uint8_t* lengths, int n) {
    h.count.fill(0);
    for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
    // `left` is the number of codes still free at each length. Three codes of length 1 give 2 - 3
    // = -1 and are refused. Codes left over are accepted; decode throws if the input uses one.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0) return false;
    }
    std::array<std::uint16_t, kMaxBits + 1> offset{};
    // Finds where each length's symbols start, so that symbols end up ordered by length and then
    // by value. Lengths {2, 1, 2} give the order 1, 0, 2.
    for (int len = 1; len < kMaxBits; ++len) offset[len + 1] = offset[len] + h.count[len];
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0) h.symbol[offset[lengths[i]]++] = static_cast<std::uint16_t>(i);
    return true;
}

// Reads the input both as bits, lowest bit of a byte first, and as whole bytes. Bytes are fetched
// when needed, so fewer than 8 bits remain buffered after a read.
class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}

    // Asking for 0 bits gives 0 and reads nothing, which the symbols without extra bits rely on.
    // The largest request here is 13 bits, which with the leftover ones fits the 32-bit buffer.
    std::uint32_t bits(int need) {
        std::uint32_t value = bit_buffer_;
        while (bit_count_ < need) {
            if (at_ >= in_.size()) throw Damaged{};
            value |= std::uint32_t(static_cast<unsigned char>(in_[at_++])) << bit_count_;
            bit_count_ += 8;
        }
        bit_buffer_ = value >> need;
        bit_count_ -= need;
        return value & ((1u << need) - 1);
    }

    // Extends the code bit by bit; `first` is the first code of the current length and `index` its
    // place in `symbol`. For lengths {2, 1, 2}, the bits 1, 1 fail at length 1 (code 1, first 0,
    // count 1), then give code 3 with first 2 and index 1, so symbol[2], which is 2.
    int decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>(bits(1));
            const int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw Damaged{};
    }

    // Drops the rest of a partly read byte. No whole byte is lost, because the buffer never holds
    // one between reads.
    void align() {
        bit_buffer_ = 0;
        bit_count_ = 0;
    }
    std::size_t at() const { return at_; }
    // Ignores buffered bits, so align has to come first.
    std::string_view take(std::size_t n) {
        // Comparing with what remains avoids an overflow that at_ + n could have.
        if (in_.size() - at_ < n) throw Damaged{};
        std::string_view out = in_.substr(at_, n);
        at_ += n;
        return out;
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    std::uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;
};

struct TooLarge {};

void put(std::string& out, char c, std::size_t limit) {
    if (out.size() >= limit) throw TooLarge{};
    out.push_back(c);
}

void codes(Reader& in, std::string& out, const Huffman& lengths, const Huffman& distances, std::size_t limit) {
    for (;;) {
        int symbol = in.decode(lengths);
        if (symbol < 256) {
            put(out, static_cast<char>(symbol), limit);
            continue;
        }
        if (symbol == 256) return;
        symbol -= 257;
        // The fixed code can produce 286 and 287, which lie past the end of the length tables.
        if (symbol >= 29) throw Damaged{};
        const std::size_t length = kLengthBase[symbol] + in.bits(kLengthExtra[symbol]);
        const int d = in.decode(distances);
        if (d >= kDistanceCodes) throw Damaged{};
        const std::size_t distance = kDistanceBase[d] + in.bits(kDistanceExtra[d]);
        // A copy may reach back into earlier blocks, but not before the start of the output.
        if (distance > out.size()) throw Damaged{};
        // Copies byte by byte because the source may overlap what is being written: after "ab",
        // distance 2 and length 5 append "ababa".
        for (std::size_t i = 0; i < length; ++i) put(out, out[out.size() - distance], limit);
    }
}

void fixed_block(Reader& in, std::string& out, std::size_t limit) {
    // The fixed codes never change, so they are built once, on first use.
    static const std::pair<Huffman, Huffman> tables = [] {
        std::array<std::uint8_t, kLiteralCodes> lengths{};
        for (int i = 0; i < 144; ++i) lengths[i] = 8;
        for (int i = 144; i < 256; ++i) lengths[i] = 9;
        for (int i = 256; i < 280; ++i) lengths[i] = 7;
        for (int i = 280; i < kLiteralCodes; ++i) lengths[i] = 8;
        Huffman literal, distance;
        build(literal, lengths.data(), kLiteralCodes);
        std::array<std::uint8_t, kDistanceCodes> d{};
        // 30 codes of 5 bits leave two of the 32 unassigned; build allows that, and decode throws
        // on them.
        d.fill(5);
        build(distance, d.data(), kDistanceCodes);
        return std::pair{literal, distance};
    }();
    codes(in, out, tables.first, tables.second, limit);
}

void dynamic_block(Reader& in, std::string& out, std::size_t limit) {
    const int literal_count = static_cast<int>(in.bits(5)) + 257;
    const int distance_count = static_cast<int>(in.bits(5)) + 1;
    const int length_count = static_cast<int>(in.bits(4)) + 4;
    // Five bits can ask for up to 288 literal and 32 distance codes, more than `lengths` below is
    // sized for.
    if (literal_count > 286 || distance_count > kDistanceCodes) throw Damaged{};
    std::array<std::uint8_t, 19> code_lengths{};
    for (int i = 0; i < length_count; ++i) code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(in.bits(3));
    Huffman length_code;
    if (!build(length_code, code_lengths.data(), 19)) throw Damaged{};
    // Both sets of lengths come as one sequence, and a repeat may run from the literal lengths
    // into the distance lengths.
    std::array<std::uint8_t, 286 + kDistanceCodes> lengths{};
    int filled = 0;
    while (filled < literal_count + distance_count) {
        const int symbol = in.decode(length_code);
        if (symbol < 16) {
            lengths[filled++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t repeated = 0;
        int times = 0;
        if (symbol == 16) {
            // Symbol 16 repeats the length before it, so it can't come first.
            if (filled == 0) throw Damaged{};
            repeated = lengths[filled - 1];
            times = 3 + static_cast<int>(in.bits(2));
        } else if (symbol == 17) {
            times = 3 + static_cast<int>(in.bits(3));
        } else {
            times = 11 + static_cast<int>(in.bits(7));
        }
        // Checked before writing, which keeps a long repeat inside the array.
        if (filled + times > literal_count + distance_count) throw Damaged{};
        while (times-- > 0) lengths[filled++] = repeated;
    }
    // Symbol 256 ends a block; without a code for it the block could not end properly.
    if (lengths[256] == 0) throw Damaged{};
    Huffman literal, distance;
    if (!build(literal, lengths.data(), literal_count)) throw Damaged{};
    if (!build(distance, lengths.data() + literal_count, distance_count)) throw Damaged{};
    codes(in, out, literal, distance, limit);
}

// Reducing at every step keeps both sums below 65521, so nothing overflows. The single byte "a"
// (97) gives a = 98 and b = 98, so 0x00620062.
std::uint32_t adler32(std::string_view bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

}  // namespace

std::expected<Inflated, std::string> inflate_zlib(std::string_view input, std::size_t limit) {
    const std::string damaged = "The compressed data is damaged.";
    // Two header bytes and four checksum bytes are the least a stream must have.
    if (input.size() < 6) return std::unexpected(damaged);
    const auto cmf = static_cast<unsigned char>(input[0]), flg = static_cast<unsigned char>(input[1]);
    // Accepts deflate with a window of up to 32 KB and no preset dictionary. The two bytes read as
    // one number must divide by 31: 0x789C is 30876, which is 31 * 996.
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
        return std::unexpected(damaged);
    Reader in(input.substr(2));
    Inflated result;
    try {
        for (bool last = false; !last;) {
            last = in.bits(1) != 0;
            switch (in.bits(2)) {
                case 0: {
                    in.align();
                    const std::string_view sizes = in.take(4);
                    const unsigned length = static_cast<unsigned char>(sizes[0]) | (static_cast<unsigned char>(sizes[1]) << 8);
                    const unsigned check = static_cast<unsigned char>(sizes[2]) | (static_cast<unsigned char>(sizes[3]) << 8);
                    // A stored block sends its length twice, the second time with all bits
                    // flipped.
                    if ((length ^ 0xFFFF) != check) throw Damaged{};
                    // The size is checked before the append, so the output never grows past the
                    // limit.
                    if (result.bytes.size() + length > limit) throw TooLarge{};
                    result.bytes += in.take(length);
                    break;
                }
                case 1: fixed_block(in, result.bytes, limit); break;
                case 2: dynamic_block(in, result.bytes, limit); break;
                default: throw Damaged{};
            }
        }
        // The checksum starts on a byte boundary and has its highest byte first, unlike the stored
        // block's lengths.
        in.align();
        const std::string_view sum = in.take(4);
        std::uint32_t expected = 0;
        for (char c : sum) expected = (expected << 8) | static_cast<unsigned char>(c);
        if (expected != adler32(result.bytes)) return std::unexpected(damaged);
    } catch (const Damaged&) {
        return std::unexpected(damaged);
    } catch (const TooLarge&) {
        return std::unexpected(std::string("The compressed data is larger than ") + std::to_string(limit) + " bytes.");
    }
    // Reader began after the two header bytes, so they are added back. Input after the checksum is
    // left alone, and `used` tells where it starts.
    result.used = 2 + in.at();
    return result;
}

}  // namespace git
