#include "plat/clipboard.h"

#include "plat/linux/sdl.h"

namespace plat {

std::optional<std::string> clipboard_text(WindowHandle) {
    if (!sdl::ensure_video() || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
}

void set_clipboard_text(WindowHandle, std::string_view text) {
    if (!sdl::ensure_video()) return;
    SDL_SetClipboardText(std::string(text).c_str());
}

// The desktop's clipboard as this layer reaches it holds text only; copied
// files and pictures are not offered.
std::vector<std::string> clipboard_files(WindowHandle) { return {}; }
std::optional<Picture> clipboard_picture(WindowHandle) { return std::nullopt; }

}  // namespace plat
