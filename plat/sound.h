#pragma once
// The program's sounds: a WAV image held in memory, played without waiting
// (PlaySound on Windows, SDL's audio on Linux). A new sound cuts off the
// one playing and starts from its beginning.

#include <cstdint>
#include <vector>

namespace plat {

// False when the system would not play it (no audio device, a broken
// image); the caller has nothing more to try.
bool play_sound(std::vector<std::uint8_t> wav);

}  // namespace plat
