#include "plat/sound.h"

#include <mutex>

#include "plat/linux/sdl.h"

namespace plat {

namespace {

struct Player {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
};

Player& player() {
    static Player p;
    return p;
}

bool same_format(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

}  // namespace

bool play_sound(std::vector<std::uint8_t> wav) {
    Player& p = player();
    std::lock_guard lock(p.mutex);
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    if (!source || !SDL_LoadWAV_RW(source, 1, &spec, &samples, &length)) return false;
    if (p.device != 0 && !same_format(p.spec, spec)) {
        SDL_CloseAudioDevice(p.device);
        p.device = 0;
    }
    if (p.device == 0) {
        p.device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
        p.spec = spec;
    }
    bool started = false;
    if (p.device != 0) {
        // The sound playing stops here: the queue holds only the new one.
        SDL_ClearQueuedAudio(p.device);
        started = SDL_QueueAudio(p.device, samples, length) == 0;
        SDL_PauseAudioDevice(p.device, 0);
    }
    SDL_FreeWAV(samples);
    return started;
}

}  // namespace plat
