/*
 * Turns a bitmap block into top-down RGBA pixels. The header fields are read byte by byte and
 * checked first, then the size they imply is compared with the block, and only then are pixels
 * allocated and copied.
 */
#include "plat/clipboard.h"

#include <cstdlib>

namespace plat {

namespace {

// Little-endian and without a bounds check: the caller makes sure that four bytes exist from `at`.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

constexpr std::uint32_t uncompressed = 0;  // BI_RGB
constexpr std::uint32_t bit_fields = 3;    // BI_BITFIELDS
constexpr std::size_t minimal_header = 20;
constexpr std::uint32_t info_header_size = 40;
constexpr std::size_t mask_bytes = 12;

}  // namespace

std::optional<Picture> decode_dib(std::span<const std::uint8_t> block) {
    // The last field read below, the compression, ends at byte 20.
    if (block.size() < minimal_header) return std::nullopt;
    const std::uint32_t header_size = u32(block, 0);
    const std::int32_t width = static_cast<std::int32_t>(u32(block, 4));
    const std::int32_t height = static_cast<std::int32_t>(u32(block, 8));
    const std::uint16_t bits = u16(block, 14);
    const std::uint32_t compression = u32(block, 16);
    if (width < 1 || width > max_picture_side) return std::nullopt;
    // Bounding the height here also keeps std::abs below from meeting the lowest 32-bit value,
    // which has no positive counterpart.
    if (height == 0 || height < -max_picture_side || height > max_picture_side) return std::nullopt;
    if (bits != 24 && bits != 32) return std::nullopt;
    if (compression != uncompressed && compression != bit_fields) return std::nullopt;

    std::uint64_t start = header_size;
    // After a 40-byte header the three colour masks stand between header and pixels, which then
    // start at 52; larger headers hold the masks themselves.
    if (compression == bit_fields && header_size == info_header_size) start += mask_bytes;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(height));
    // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes but a stride of 12.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // Summed in 64 bits, since a large header size plus the pixel bytes could wrap in 32.
    if (start + stride * rows > block.size()) return std::nullopt;

    Picture picture;
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(rows);
    picture.pixels.resize(static_cast<std::size_t>(width) * rows * 4);
    const std::size_t bytes_per_pixel = bits / 8;
    bool any_alpha = false;
    for (std::uint64_t row = 0; row < rows; ++row) {
        // A positive height stores the bottom row first.
        const std::uint64_t source_row = height > 0 ? rows - 1 - row : row;
        const std::uint8_t* src = block.data() + start + source_row * stride;
        std::uint8_t* dst = picture.pixels.data() + row * static_cast<std::uint64_t>(width) * 4;
        for (std::int32_t x = 0; x < width; ++x, src += bytes_per_pixel, dst += 4) {
            // The block stores blue first, so red and blue change places.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = bits == 32 ? src[3] : 255;
            // A single non-zero alpha byte keeps the whole picture's alpha as stored.
            if (bits == 32 && src[3] != 0) any_alpha = true;
        }
    }
    // Many programs leave the fourth byte of 32-bit pictures at zero: such a
    // picture is opaque, not invisible.
    if (bits == 32 && !any_alpha)
        for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
    return picture;
}

}  // namespace plat
