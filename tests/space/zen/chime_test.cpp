#include "space/zen/chime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

TEST(Chime, two_pentatonic_notes_in_a_wav_image) {
    EXPECT_NEAR(zen::pentatonic_frequency(5), 1046.5, 1e-9);
    EXPECT_NEAR(zen::pentatonic_frequency(9), 523.25 * std::pow(2.0, 21.0 / 12), 1e-9);
    EXPECT_NEAR(zen::pentatonic_frequency(0), 523.25, 1e-9);

    const std::vector<std::uint8_t> wav = zen::chime_wav();
    ASSERT_EQ(wav.size(), 44u + 2u * 22932u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(wav, 4), 2u * 22932u + 36u);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u16(wav, 20), 1u);
    EXPECT_EQ(u16(wav, 22), 1u);
    EXPECT_EQ(u32(wav, 24), 22050u);
    EXPECT_EQ(u32(wav, 28), 44100u);
    EXPECT_EQ(u16(wav, 32), 2u);
    EXPECT_EQ(u16(wav, 34), 16u);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(wav, 40), 2u * 22932u);
}

TEST(Chime, samples_start_silent_and_peak_below_the_limit) {
    const std::vector<std::int16_t> samples = zen::chime_samples();
    ASSERT_EQ(samples.size(), 22932u);
    // The phase moves before the first sample and the attack starts at 0.
    EXPECT_EQ(samples[0], 0);
    const auto peak = *std::max_element(samples.begin(), samples.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
    // The chime's own peak (about 0.38) is left as it is by the 0.9 limit.
    EXPECT_GT(std::abs(peak), static_cast<int>(0.3 * 32767));
    EXPECT_LT(std::abs(peak), static_cast<int>(0.45 * 32767));
    // Both notes have faded near the end.
    EXPECT_LT(std::abs(samples.back()), static_cast<int>(0.01 * 32767));
}
