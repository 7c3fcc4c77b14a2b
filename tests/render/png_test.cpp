#include "render/png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifdef TESSALOO_HAVE_LIBPNG
#include <png.h>
#endif

using render::encode_png;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The data of the first chunk of `type`.
Bytes chunk_data(const Bytes& png, std::string_view type) {
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t len = be32(png, at);
        if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == type)
            return Bytes(png.begin() + at + 8, png.begin() + at + 8 + len);
        at += 12 + len;
    }
    return {};
}

std::size_t expected_length(std::size_t raw) {
    const std::size_t blocks = std::max<std::size_t>(1, (raw + 65534) / 65535);
    return 8 + 25 + (12 + 2 + 5 * blocks + raw + 4) + 12;
}

}  // namespace

TEST(Png, small_pictures_give_the_exact_zlib_stream) {
    const Bytes one_pixel = {0, 0, 0, 0};
    const Bytes png = encode_png(one_pixel, 1, 1, 4);
    EXPECT_EQ(chunk_data(png, "IDAT"),
              (Bytes{0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 0, 0, 0, 0, 0, 0x00, 0x05, 0x00, 0x01}));
    EXPECT_EQ(png.size(), expected_length(5));
    EXPECT_EQ(chunk_data(png, "IHDR"), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));

    const Bytes empty = encode_png({}, 7, 0, 28);
    EXPECT_EQ(chunk_data(empty, "IDAT"), (Bytes{0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 1}));
    EXPECT_EQ(empty.size(), expected_length(0));
    // Signature and the well-known CRC of an empty IEND.
    EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(be32(empty, empty.size() - 4), 0xAE426082u);
}

TEST(Png, raw_data_is_cut_into_stored_blocks_of_65535) {
    // Raw length is height * (1 + 4 * width): a filter byte starts each row.
    struct Case {
        std::uint32_t width, height;
        std::size_t raw;
        std::vector<std::uint8_t> block_headers;
    };
    const Case cases[] = {
        {5461, 3, 65535, {0x01}},      // exactly one full final block
        {0, 65536, 65536, {0x00, 0x01}},  // one full block, then a final block of 1 byte
        {16383, 1, 65533, {0x01}},
    };
    for (const Case& c : cases) {
        const std::size_t stride = std::size_t(c.width) * 4;
        const Bytes pixels(stride * c.height, 0x5A);
        const Bytes png = encode_png(pixels, c.width, c.height, stride);
        EXPECT_EQ(png.size(), expected_length(c.raw)) << c.width << "x" << c.height;
        const Bytes z = chunk_data(png, "IDAT");
        std::size_t at = 2;
        std::vector<std::size_t> lengths;
        for (std::uint8_t header : c.block_headers) {
            ASSERT_LT(at + 5, z.size());
            EXPECT_EQ(z[at], header);
            const std::size_t len = z[at + 1] | z[at + 2] << 8;
            const std::size_t nlen = z[at + 3] | z[at + 4] << 8;
            EXPECT_EQ(len ^ 0xFFFF, nlen);
            lengths.push_back(len);
            at += 5 + len;
        }
        EXPECT_EQ(at + 4, z.size());
        if (c.raw == 65536) {
            EXPECT_EQ(lengths, (std::vector<std::size_t>{65535, 1}));
        }
    }
}

TEST(Png, checksums_match_known_answers) {
    struct Case {
        Bytes bytes;
        std::uint32_t crc, adler;
    };
    const Case cases[] = {
        {{}, 0x00000000u, 0x00000001u},
        {Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xCBF43926u, 0x091E01DEu},
        // Long enough for both Adler-32 sums to pass the modulus many times over.
        {Bytes(100000, 0xFF), 0x68C6CEC4u, 0x149A302Cu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render::crc32(c.bytes), c.crc) << c.bytes.size() << " bytes";
        EXPECT_EQ(render::adler32(c.bytes), c.adler) << c.bytes.size() << " bytes";
    }
}

TEST(Png, decoder_reads_back_the_same_pixels_and_skips_stride_padding) {
#ifndef TESSALOO_HAVE_LIBPNG
    GTEST_SKIP() << "no libpng in this build";
#else
    struct Case {
        std::uint32_t w, h;
        std::size_t padding;  // bytes after each row
    };
    // 128x128 takes two stored blocks and sums far past the Adler-32 modulus.
    const Case cases[] = {{3, 2, 8}, {128, 128, 4}};
    for (const Case& c : cases) {
        const std::size_t stride = 4 * c.w + c.padding;
        Bytes pixels(stride * c.h, 0xEE);
        std::vector<std::uint8_t> expected;
        for (std::uint32_t y = 0; y < c.h; ++y)
            for (std::uint32_t x = 0; x < c.w * 4; ++x) {
                const auto v = static_cast<std::uint8_t>(y * 40 + x * 7 + 1);
                pixels[y * stride + x] = v;
                expected.push_back(v);
            }
        const Bytes png = encode_png(pixels, c.w, c.h, stride);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_EQ(image.width, c.w);
        ASSERT_EQ(image.height, c.h);
        Bytes decoded(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr))
            << c.w << "x" << c.h << ": " << image.message;
        EXPECT_EQ(decoded, expected) << c.w << "x" << c.h;
    }
#endif
}
