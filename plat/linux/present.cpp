#include "plat/present.h"

#include <map>
#include <vector>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "core/fatal.h"
#include "plat/linux/sdl.h"

namespace plat {

namespace {

// The window's outline from its frame's alpha: without a compositor the
// transparent parts of a notch, a pill or a float would show black, so the X Shape
// extension cuts them away (pixels at least half covered stay). Set again
// only when the outline changes.
void shape_from_alpha(const sdl::Record& r, std::span<const std::uint32_t> pixels, std::int32_t width,
                      std::int32_t height) {
    static std::map<std::uint32_t, std::uint64_t> last_outline;
    std::vector<XRectangle> runs;
    std::uint64_t outline = 1469598103934665603ull;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::int32_t x = 0; x < width;) {
            if ((row[x] >> 24) < 128) {
                ++x;
                continue;
            }
            const std::int32_t start = x;
            while (x < width && (row[x] >> 24) >= 128) ++x;
            runs.push_back({static_cast<short>(start), static_cast<short>(y), static_cast<unsigned short>(x - start), 1});
            outline = (outline ^ (static_cast<std::uint64_t>(y) << 40 ^ static_cast<std::uint64_t>(start) << 20 ^
                                  static_cast<std::uint64_t>(x))) * 1099511628211ull;
        }
    }
    outline ^= static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height);
    const std::uint32_t id = SDL_GetWindowID(r.window);
    if (auto seen = last_outline.find(id); seen != last_outline.end() && seen->second == outline) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(r.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(info.info.x11.display, &event_base, &error_base)) return;
    last_outline[id] = outline;
    XShapeCombineRectangles(info.info.x11.display, info.info.x11.window, ShapeBounding, 0, 0, runs.data(),
                            static_cast<int>(runs.size()), ShapeSet, YXBanded);
}

}  // namespace

void present(WindowHandle window, std::span<const std::uint32_t> pixels, std::int32_t buffer_width,
             core::Rect rect) {
    if (rect.w <= 0 || rect.h <= 0) return;
    if (rect.x < 0 || rect.y < 0 || buffer_width <= 0 || rect.x + rect.w > buffer_width ||
        static_cast<std::uint64_t>(buffer_width) * static_cast<std::uint64_t>(rect.y + rect.h) > pixels.size())
        core::fatal("the present rectangle lies outside the frame");
    sdl::Record* r = sdl::find(window);
    if (!r) return;
    const int frame_height = static_cast<int>(pixels.size() / static_cast<std::size_t>(buffer_width));
    const std::uint32_t* first = pixels.data() + static_cast<std::size_t>(rect.y) * buffer_width + rect.x;
    // The changed rectangle alone crosses to the display.
    if (sdl::show_on_surface(*r, first, buffer_width, SDL_Rect{rect.x, rect.y, rect.w, rect.h})) return;
    sdl::upload_and_show(*r, first, buffer_width, SDL_Rect{rect.x, rect.y, rect.w, rect.h}, buffer_width,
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
    if ((r->role == sdl::Role::Notch || r->role == sdl::Role::Zen || r->role == sdl::Role::Float) && width < 32768 && height < 32768)
        shape_from_alpha(*r, pixels, width, height);
    SDL_ShowWindow(r->window);
    return sdl::upload_and_show(*r, pixels.data(), width, SDL_Rect{0, 0, width, height}, width, height);
}

}  // namespace plat
