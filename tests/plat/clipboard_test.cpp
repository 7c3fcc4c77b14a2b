#include "plat/clipboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 40-byte header of the given shape followed by `data_bytes` zero bytes.
std::vector<std::uint8_t> dib(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                              std::size_t data_bytes) {
    std::vector<std::uint8_t> b(40 + data_bytes, 0);
    put32(b, 0, 40);
    put32(b, 4, static_cast<std::uint32_t>(width));
    put32(b, 8, static_cast<std::uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<std::uint8_t>(bits);
    put32(b, 16, compression);
    return b;
}

TEST(DecodeDib, BottomUpRowsAreTurnedOverAndAllZeroAlphaBecomesOpaque) {
    auto b = dib(1, 2, 32, 0, 8);
    // Stored bottom row first: blue-green-red-alpha.
    b[40] = 1, b[41] = 2, b[42] = 3;  // bottom
    b[44] = 4, b[45] = 5, b[46] = 6;  // top
    auto picture = plat::decode_dib(b);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1u);
    EXPECT_EQ(picture->height, 2u);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint8_t>{6, 5, 4, 255, 3, 2, 1, 255}));
}

TEST(DecodeDib, AnyNonZeroAlphaKeepsEveryAlpha) {
    auto b = dib(2, -1, 32, 0, 8);  // top-down
    b[43] = 0;
    b[47] = 7;
    auto picture = plat::decode_dib(b);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels[3], 0);
    EXPECT_EQ(picture->pixels[7], 7);
}

TEST(DecodeDib, TwentyFourBitRowsArePaddedToFourBytes) {
    auto b = dib(3, -2, 24, 0, 24);  // 9 bytes of pixels padded to a stride of 12
    b[40 + 12] = 10, b[40 + 13] = 20, b[40 + 14] = 30;  // first pixel of the second row
    auto picture = plat::decode_dib(b);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels.size(), 3u * 2u * 4u);
    EXPECT_EQ(picture->pixels[12], 30);
    EXPECT_EQ(picture->pixels[13], 20);
    EXPECT_EQ(picture->pixels[14], 10);
    EXPECT_EQ(picture->pixels[15], 255);
    b.pop_back();
    EXPECT_FALSE(plat::decode_dib(b));  // one byte short of the last row
}

TEST(DecodeDib, BitFieldsWithTheShortHeaderSkipTheThreeMasks) {
    auto b = dib(1, -1, 32, 3, 12 + 4);
    b[52] = 9, b[53] = 8, b[54] = 7, b[55] = 200;
    auto picture = plat::decode_dib(b);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint8_t>{7, 8, 9, 200}));
}

TEST(DecodeDib, RefusesWhatItCannotShow) {
    EXPECT_FALSE(plat::decode_dib(std::vector<std::uint8_t>(19, 0)));
    EXPECT_FALSE(plat::decode_dib(dib(16385, 1, 32, 0, 0)));
    EXPECT_FALSE(plat::decode_dib(dib(1, -16385, 32, 0, 0)));
    EXPECT_FALSE(plat::decode_dib(dib(1, 0, 32, 0, 4)));
    EXPECT_FALSE(plat::decode_dib(dib(0, 1, 32, 0, 4)));
    EXPECT_FALSE(plat::decode_dib(dib(1, 1, 16, 0, 4)));
    EXPECT_FALSE(plat::decode_dib(dib(1, 1, 32, 1, 4)));  // run-length compressed
}

}  // namespace
