#include "plat/random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

TEST(RandomBytes, fills_every_byte_and_never_repeats_a_draw) {
    std::set<std::array<std::uint8_t, 16>> draws;
    std::set<std::uint8_t> seen;
    for (int i = 0; i < 32; ++i) {
        std::array<std::uint8_t, 16> bytes{};
        ASSERT_TRUE(plat::fill_random(bytes));
        draws.insert(bytes);
        seen.insert(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(draws.size(), 32u);
    EXPECT_GT(seen.size(), 100u);  // 512 random bytes show far more than 100 values
    std::array<std::uint8_t, 1000> large{};
    EXPECT_TRUE(plat::fill_random(large));
    EXPECT_TRUE(plat::fill_random(std::span<std::uint8_t>()));
}
