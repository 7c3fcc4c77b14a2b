/*
 * Builds a complete PNG in memory from RGBA rows. encode_png puts a filter byte before each row,
 * wraps the result in a zlib stream of stored blocks and emits the signature and three chunks
 * through write_chunk. Two checksums nest here: the Adler-32 covers the raw rows inside the zlib
 * stream, the CRC-32 covers a chunk's type and data. Chunk numbers are big-endian while
 * stored-block lengths are little-endian, hence the two put helpers.
 */
#include "render/png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace render {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The largest prime below 65536, so both running sums fit in 16 bits.
constexpr std::uint32_t kAdlerModulus = 65521;

// The effect of each byte value on a reflected CRC-32, worked out bit by bit on the first call and
// kept from then on.
const std::array<std::uint32_t, 256>& crc_table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_u16_le(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// zlib header, stored blocks, Adler-32 of the raw data.
std::vector<std::uint8_t> zlib_stored(std::span<const std::uint8_t> raw) {
    std::vector<std::uint8_t> out;
    // Rounded up: 65536 raw bytes take 2 blocks. Empty input still takes one, since a deflate
    // stream needs a final block.
    const std::size_t blocks = raw.empty() ? 1 : (raw.size() + kPngStoredBlockMax - 1) / kPngStoredBlockMax;
    out.reserve(2 + 5 * blocks + raw.size() + 4);
    out.push_back(0x78);
    out.push_back(0x01);
    if (raw.empty()) {
        out.insert(out.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});
    }
    for (std::size_t at = 0; at < raw.size(); at += kPngStoredBlockMax) {
        const std::size_t len = std::min(kPngStoredBlockMax, raw.size() - at);
        const bool last = at + len == raw.size();
        out.push_back(last ? 0x01 : 0x00);
        put_u16_le(out, static_cast<std::uint16_t>(len));
        // The length is repeated with its bits inverted, so 5 is followed by 0xFFFA.
        put_u16_le(out, static_cast<std::uint16_t>(~len));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + len));
    }
    put_u32_be(out, adler32(raw));
    return out;
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    const auto& table = crc_table();
    // Inverting on entry and exit lets calls chain: crc32(b, crc32(a)) is the CRC of a followed by
    // b.
    std::uint32_t c = ~crc;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    return b * 65536u + a;
}

void write_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                 std::span<const std::uint8_t> data) {
    put_u32_be(out, static_cast<std::uint32_t>(data.size()));
    // The CRC starts at the type and leaves out the length; an index stays valid when the vector
    // grows.
    const std::size_t type_at = out.size();
    for (char ch : type.substr(0, 4)) out.push_back(static_cast<std::uint8_t>(ch));
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, crc32(std::span(out).subspan(type_at)));
}

std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                     std::uint32_t height, std::size_t stride) {
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(width);
    // The last row needs no padding: width 3, height 2 and stride 16 need 16 + 12 = 28 bytes.
    // Height 0 is tested first because height - 1 would wrap.
    if (height > 0 && pixels.size() < (height - 1) * stride + row_bytes) {
        std::fputs("encode_png: pixel buffer shorter than the picture\n", stderr);
        std::abort();
    }
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + row_bytes));
    for (std::uint32_t r = 0; r < height; ++r) {
        raw.push_back(0);  // filter type None
        const auto row = pixels.subspan(r * stride, row_bytes);
        raw.insert(raw.end(), row.begin(), row.end());
    }

    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> header;
    put_u32_be(header, width);
    put_u32_be(header, height);
    // Bit depth 8, colour type 6 (RGBA), then deflate, the standard filter set and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    write_chunk(out, "IHDR", header);
    write_chunk(out, "IDAT", zlib_stored(raw));
    write_chunk(out, "IEND", {});
    return out;
}

}  // namespace render
