#pragma once
// The program's one sound: a short two-note chime, made on demand as
// samples and played from memory while the program goes on.

#include <cstdint>
#include <vector>

namespace zen {

inline constexpr int kChimeRate = 22050;  // samples per second, one channel
inline constexpr int kChimeNoteSamples = 19845;  // 0.9 s
inline constexpr int kChimeSecondNoteStart = 3087;  // 0.14 s

// The frequency of step n of the major pentatonic scale on 523.25 Hz.
double pentatonic_frequency(int step);

// The chime as 16-bit samples.
std::vector<std::int16_t> chime_samples();
// The samples as a WAV image (44-byte header).
std::vector<std::uint8_t> chime_wav();

// Starts the chime and returns at once; a chime playing is cut off.
void play_chime();

}  // namespace zen
