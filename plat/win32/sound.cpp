#include "plat/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <mutex>

namespace plat {

namespace {

// The image playing must outlive its playback: it is kept until the next.
struct Player {
    std::mutex mutex;
    std::vector<std::uint8_t> playing;
};

Player& player() {
    static Player p;
    return p;
}

// PlaySound plays a memory image on its own thread and answers at once, so
// it cannot refuse a broken one: a null image would even mean "stop". The
// image is checked to be a RIFF WAVE file here instead.
bool is_wave_image(const std::vector<std::uint8_t>& wav) {
    constexpr std::size_t header = 12;
    return wav.size() > header && std::memcmp(wav.data(), "RIFF", 4) == 0 && std::memcmp(wav.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

bool play_sound(std::vector<std::uint8_t> wav) {
    if (!is_wave_image(wav)) return false;
    Player& p = player();
    std::lock_guard lock(p.mutex);
    PlaySoundW(nullptr, nullptr, 0);  // stops the one playing, synchronously
    p.playing = std::move(wav);
    return PlaySoundW(reinterpret_cast<LPCWSTR>(p.playing.data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC) != FALSE;
}

}  // namespace plat
