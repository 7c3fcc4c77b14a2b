/*
 * Compares the three rounding functions with the standard library, first on chosen edge values and
 * then on a wide sample of bit patterns. Results are compared as bits, because == would take -0
 * for 0.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Bit for bit, so that signed zeros count; any NaN matches any NaN.
bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void expect_library_answers(float x) {
    EXPECT_TRUE(same(core::trunc_float(x), std::trunc(x))) << x;
    EXPECT_TRUE(same(core::floor_float(x), std::floor(x))) << x;
    EXPECT_TRUE(same(core::ceil_float(x), std::ceil(x))) << x;
}

TEST(Rounding, edge_values_round_as_the_library_does) {
    const float inf = std::numeric_limits<float>::infinity();
    // From 8388608, which is 2^23, floats have no fraction; 8388607.5 is the last one with a half.
    // 2147483648 is 2^31 and does not fit a 32-bit integer, so rounding through one would fail
    // there.
    const float cases[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, 2.999999f, -2.999999f,
                           std::nextafter(1.0f, 0.0f), -std::nextafter(1.0f, 0.0f), 1e-30f, -1e-30f,
                           8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 8388609.0f, 1e20f, -1e20f,
                           2147483648.0f, -2147483904.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()};
    for (float x : cases) expect_library_answers(x);
    // Rounding a small negative value up gives -0, not 0.
    EXPECT_TRUE(std::signbit(core::ceil_float(-0.25f)));
    EXPECT_TRUE(std::signbit(core::trunc_float(-0.75f)));
    EXPECT_FALSE(std::signbit(core::floor_float(0.75f)));
}

TEST(Rounding, every_float_of_sampled_bit_patterns_rounds_as_the_library_does) {
    // Every 251st bit pattern covers each exponent and both signs.
    for (std::uint64_t bits = 0; bits < (std::uint64_t(1) << 32); bits += 251) {
        // The counter has 64 bits because a 32-bit one would wrap and never reach the end at 2^32.
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const bool ok = same(core::trunc_float(x), std::trunc(x)) && same(core::floor_float(x), std::floor(x)) &&
                        same(core::ceil_float(x), std::ceil(x));
        // The loop makes about 17 million rounds, so assertions run only for the first mismatch,
        // which is reported before the test stops.
        if (!ok) {
            expect_library_answers(x);
            return;
        }
    }
}

}  // namespace
