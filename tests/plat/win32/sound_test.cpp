// The program's sounds on this system: a WAV image in memory plays without
// waiting and a second cuts the first off; anything but a WAVE image is
// refused (PlaySound itself would answer for it as if it played).

#include "plat/sound.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <vector>

TEST(SoundWindows, anything_but_a_wave_image_is_refused) {
    EXPECT_FALSE(plat::play_sound({1, 2, 3}));
    EXPECT_FALSE(plat::play_sound({})) << "no image at all (which PlaySound reads as: stop)";
    EXPECT_FALSE(plat::play_sound({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' ', 0})) << "a RIFF file, not a WAVE";
}

TEST(SoundWindows, a_wav_image_plays_and_a_second_cuts_it_off) {
    if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "no sound output device here";
    // One channel of 16-bit samples at 22050 Hz: a short silence.
    const std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                                           'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(plat::play_sound(wav));
    EXPECT_TRUE(plat::play_sound(wav));
}
