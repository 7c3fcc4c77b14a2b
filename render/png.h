#pragma once
// PNG encoding of 8-bit RGBA pictures. The image data go into stored
// (uncompressed) deflate blocks, so no compression library is needed and the
// file is only slightly larger than the raw pixels.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace render {

// A stored deflate block holds at most this many bytes.
inline constexpr std::size_t kPngStoredBlockMax = 65535;

// Rows top to bottom, 4 bytes a pixel (red, green, blue, alpha), `stride`
// bytes from one row's start to the next. The buffer must hold at least
// (height - 1) * stride + 4 * width bytes when height > 0; less ends the
// program, since it can only be a caller's mistake.
std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                     std::uint32_t height, std::size_t stride);

// Appends one chunk: length, 4-byte type, data, CRC-32 of type and data.
void write_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                 std::span<const std::uint8_t> data);

// The checksums, exposed for tests and other writers.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

}  // namespace render
