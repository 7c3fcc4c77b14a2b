#include "plat/sound.h"

#include <windows.h>
#include <mmsystem.h>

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

}  // namespace

bool play_sound(std::vector<std::uint8_t> wav) {
    Player& p = player();
    std::lock_guard lock(p.mutex);
    PlaySoundW(nullptr, nullptr, 0);  // stops the one playing, synchronously
    p.playing = std::move(wav);
    return PlaySoundW(reinterpret_cast<LPCWSTR>(p.playing.data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC) != FALSE;
}

}  // namespace plat
