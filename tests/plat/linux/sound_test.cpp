#include "plat/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// The chime's device: SDL's dummy audio driver stands in for a sound card.
TEST(LinuxSound, a_wav_image_plays_through_the_dummy_driver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // One channel of 16-bit samples at 22050 Hz: a short silence.
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                                     'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(plat::play_sound(wav));
    EXPECT_TRUE(plat::play_sound(wav));  // the second cuts off the first
    EXPECT_FALSE(plat::play_sound({1, 2, 3}));
}
