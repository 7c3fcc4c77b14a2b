#include "plat/present.h"

#include "core/fatal.h"
#include "plat/linux/sdl.h"

namespace plat {

void present(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t buffer_width,
             PresentRect rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    if (rect.x < 0 || rect.y < 0 || buffer_width <= 0 || rect.x + rect.width > buffer_width ||
        static_cast<std::uint64_t>(buffer_width) * static_cast<std::uint64_t>(rect.y + rect.height) > pixels.size())
        core::fatal("the present rectangle lies outside the frame");
    sdl::Record* r = sdl::find(window);
    if (!r) return;
    const int frame_height = static_cast<int>(pixels.size() / static_cast<std::size_t>(buffer_width));
    const std::uint32_t* first = pixels.data() + static_cast<std::size_t>(rect.y) * buffer_width + rect.x;
    // The changed rectangle alone crosses to the display.
    if (sdl::show_on_surface(*r, first, buffer_width, SDL_Rect{rect.x, rect.y, rect.width, rect.height})) return;
    sdl::upload_and_show(*r, first, buffer_width, SDL_Rect{rect.x, rect.y, rect.width, rect.height}, buffer_width,
                         frame_height);
}

bool present_layered(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t width,
                     std::int32_t height, std::optional<ScreenPoint> position) {
    sdl::Record* r = sdl::find(window);
    if (!r || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    // No per-pixel alpha here: the premultiplied colours show as if over
    // black, which is how a translucent popup looks over a dark desktop.
    int w = 0, h = 0;
    SDL_GetWindowSize(r->window, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(r->window, width, height);
    if (position) SDL_SetWindowPosition(r->window, position->x, position->y);
    SDL_ShowWindow(r->window);
    return sdl::upload_and_show(*r, pixels.data(), width, SDL_Rect{0, 0, width, height}, width, height);
}

}  // namespace plat
