#include "plat/linux/sdl.h"

#include <mutex>

#include "plat/popup.h"

namespace plat::sdl {

State& state() {
    static State s;
    return s;
}

namespace {

std::once_flag event_types_once;
std::uint32_t first_event_type = 0;

void register_event_types() {
    std::call_once(event_types_once, [] {
        Uint32 first = SDL_RegisterEvents(2);
        first_event_type = first == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : first;
    });
}

SDL_HitTestResult hit_test_of(SDL_Window* window, const SDL_Point* point, void* data) {
    auto* record = static_cast<Record*>(data);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A maximised or full-screen window has no edges to drag.
    Uint32 flags = SDL_GetWindowFlags(window);
    DragAreas areas = record->drag;
    bool fixed = (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    HitArea area = hit_test(point->x, point->y, w, h, areas);
    if (record->role == Role::Main && areas.border_width <= 0 && areas.caption_height <= 0) return SDL_HITTEST_NORMAL;
    switch (area) {
        case HitArea::Client: return SDL_HITTEST_NORMAL;
        case HitArea::Caption: return SDL_HITTEST_DRAGGABLE;
        default: break;
    }
    if (fixed) return SDL_HITTEST_NORMAL;
    switch (area) {
        case HitArea::Left: return SDL_HITTEST_RESIZE_LEFT;
        case HitArea::Right: return SDL_HITTEST_RESIZE_RIGHT;
        case HitArea::Top: return SDL_HITTEST_RESIZE_TOP;
        case HitArea::Bottom: return SDL_HITTEST_RESIZE_BOTTOM;
        case HitArea::TopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
        case HitArea::TopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HitArea::BottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HitArea::BottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        default: return SDL_HITTEST_NORMAL;
    }
}

}  // namespace

void ensure_events() {
    register_event_types();
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
}

bool ensure_video() {
    ensure_events();
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Closing the last window is the application's decision, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A window's surface is X's shared memory, not an OpenGL texture: frames
    // drawn in software must not go through a GL driver (often itself a
    // CPU rasteriser) to reach the screen.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

std::uint32_t wake_event_type() {
    register_event_types();
    return first_event_type;
}

std::uint32_t show_event_type() {
    register_event_types();
    return first_event_type + 1;
}

Record* find(std::uint32_t sdl_id) {
    auto& windows = state().windows;
    auto it = windows.find(sdl_id);
    return it == windows.end() ? nullptr : it->second.get();
}

Record* find(WindowHandle window) { return find(static_cast<std::uint32_t>(window.value)); }

WindowHandle handle_of(SDL_Window* window) { return WindowHandle{window ? SDL_GetWindowID(window) : 0u}; }

Record& adopt(SDL_Window* window, Role role) {
    auto record = std::make_unique<Record>();
    record->window = window;
    record->role = role;
    Record& ref = *record;
    state().windows[SDL_GetWindowID(window)] = std::move(record);
    SDL_SetWindowHitTest(window, hit_test_of, &ref);
    return ref;
}

void forget(std::uint32_t sdl_id) {
    auto& windows = state().windows;
    auto it = windows.find(sdl_id);
    if (it == windows.end()) return;
    Record& r = *it->second;
    if (r.texture) SDL_DestroyTexture(r.texture);
    if (r.renderer) SDL_DestroyRenderer(r.renderer);
    SDL_DestroyWindow(r.window);
    windows.erase(it);
}

bool upload_and_show(Record& record, const std::uint32_t* pixels, int pitch_pixels, SDL_Rect rect,
                     int frame_width, int frame_height) {
    if (!record.renderer) {
        // The frame is drawn in software already: SDL's software renderer
        // copies it to the window (shared memory on X) without a GL context.
        record.renderer = SDL_CreateRenderer(record.window, -1, SDL_RENDERER_SOFTWARE);
        if (!record.renderer) return false;
    }
    if (!record.texture || record.texture_width != frame_width || record.texture_height != frame_height) {
        if (record.texture) SDL_DestroyTexture(record.texture);
        // ARGB8888 is the bytes blue, green, red, alpha in memory on this
        // little-endian machine: the frame's own layout.
        record.texture = SDL_CreateTexture(record.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           frame_width, frame_height);
        record.texture_width = frame_width;
        record.texture_height = frame_height;
        if (!record.texture) return false;
        SDL_SetTextureBlendMode(record.texture, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(record.texture, &rect, pixels, pitch_pixels * 4);
    SDL_RenderCopy(record.renderer, record.texture, nullptr, nullptr);
    SDL_RenderPresent(record.renderer);
    return true;
}

bool show_on_surface(Record& record, const std::uint32_t* pixels, int pitch_pixels, SDL_Rect rect) {
    // A window that has a renderer is drawn through it.
    if (record.renderer) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(record.window);
    if (!surface || !surface->pixels) return false;
    // The window may have changed size since the frame was drawn.
    SDL_Rect cut{};
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&rect, &whole, &cut)) return true;
    const std::uint32_t* first = pixels + static_cast<std::ptrdiff_t>(cut.y - rect.y) * pitch_pixels + (cut.x - rect.x);
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(cut.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(cut.x) * surface->format->BytesPerPixel;
    if (SDL_ConvertPixels(cut.w, cut.h, SDL_PIXELFORMAT_ARGB8888, first, pitch_pixels * 4, surface->format->format,
                          target, surface->pitch) != 0)
        return false;
    return SDL_UpdateWindowSurfaceRects(record.window, &cut, 1) == 0;
}

}  // namespace plat::sdl
