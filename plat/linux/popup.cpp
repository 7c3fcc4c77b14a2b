#include "plat/popup.h"

#include <algorithm>
#include <cmath>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "plat/linux/sdl.h"

namespace plat {

namespace {

constexpr Uint32 popup_flags =
    SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN;

// An empty input shape: the window is seen but every click goes to what
// lies below it.
void let_clicks_through(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(info.info.x11.display, &event_base, &error_base)) return;
    XShapeCombineRectangles(info.info.x11.display, info.info.x11.window, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                            Unsorted);
    XFlush(info.info.x11.display);
}

}  // namespace

std::optional<WindowHandle> create_float_window(std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height) {
    if (!sdl::ensure_video()) return std::nullopt;
    SDL_Window* w = SDL_CreateWindow("tessaloo-float", x, y, width, height, popup_flags | SDL_WINDOW_RESIZABLE);
    if (!w) return std::nullopt;
    SDL_SetWindowMinimumSize(w, 360, 180);
    sdl::adopt(w, sdl::Role::Float);
    return sdl::handle_of(w);
}

void set_float_caption(WindowHandle window, std::vector<core::Rect> interactive, std::int32_t border_width,
                       std::int32_t caption_height) {
    sdl::Record* r = sdl::find(window);
    if (!r || r->role != sdl::Role::Float) return;
    r->drag = DragAreas{std::move(interactive), border_width, caption_height};
}

void set_float_cursor(int kind) {
    sdl::State& s = sdl::state();
    int k = kind >= 0 && kind <= 2 ? kind : 0;
    if (k == s.float_cursor) return;
    s.float_cursor = k;
    for (auto& [id, record] : s.windows)
        if (record->role == sdl::Role::Float && record->hovered) SDL_SetCursor(sdl::cached_cursor(k));
}

void destroy_window(WindowHandle window) {
    sdl::State& s = sdl::state();
    if (s.alert_window == window.value) s.alert_window = 0;
    sdl::forget(static_cast<std::uint32_t>(window.value));
}

std::optional<AlertWindow> create_alert_window() {
    if (!sdl::ensure_video()) return std::nullopt;
    SDL_Window* w = SDL_CreateWindow("tessaloo-alert", 0, 0, 1, 1, popup_flags);
    if (!w) return std::nullopt;
    sdl::adopt(w, sdl::Role::Alert);
    sdl::state().alert_window = SDL_GetWindowID(w);
    return AlertWindow{sdl::handle_of(w), false};
}

// The alert draws its own light or dark frame; the window has no theme of its own here.
void set_alert_theme(AlertWindow& alert, bool light) { alert.light = light; }

void set_alert_frame(std::vector<std::uint32_t> pixels, std::int32_t width, std::int32_t height) {
    sdl::State& s = sdl::state();
    s.alert_frame = std::move(pixels);
    s.alert_width = width;
    s.alert_height = height;
}

std::optional<WindowHandle> create_popup_window(PopupKind kind) {
    if (!sdl::ensure_video()) return std::nullopt;
    static const struct {
        const char* title;
        sdl::Role role;
    } shapes[] = {{"tessaloo-notch", sdl::Role::Notch},
                  {"tessaloo-halo", sdl::Role::Halo},
                  {"tessaloo-zen", sdl::Role::Zen},
                  {"tessaloo-traymenu", sdl::Role::TrayMenu},
                  {"tessaloo-alert-close", sdl::Role::AlertClose}};
    const auto& shape = shapes[static_cast<int>(kind)];
    Uint32 flags = popup_flags | (kind == PopupKind::TrayMenu ? static_cast<Uint32>(SDL_WINDOW_POPUP_MENU) : 0u);
    SDL_Window* w = SDL_CreateWindow(shape.title, 0, 0, 1, 1, flags);
    if (!w) return std::nullopt;
    if (kind == PopupKind::Halo) let_clicks_through(w);
    sdl::adopt(w, shape.role);
    return sdl::handle_of(w);
}

void show_popup(WindowHandle window) {
    if (sdl::Record* r = sdl::find(window)) SDL_ShowWindow(r->window);
}

bool popup_shown(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    return r && (SDL_GetWindowFlags(r->window) & SDL_WINDOW_SHOWN) != 0;
}

void activate_popup(WindowHandle window) {
    if (sdl::Record* r = sdl::find(window)) {
        SDL_RaiseWindow(r->window);
        SDL_SetWindowInputFocus(r->window);  // a menu window has no manager to give it the focus
    }
}

void set_notch_hover_clickable(bool clickable) {
    sdl::State& s = sdl::state();
    const bool changed = s.notch_hover_clickable != clickable;
    s.notch_hover_clickable = clickable;
    // A motion sets the cursor before it is handled: with the pointer over
    // the notch the new cursor shows now, not at the next motion.
    if (!changed) return;
    SDL_Window* under = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
    const sdl::Record* r = under ? sdl::find(SDL_GetWindowID(under)) : nullptr;
    if (r && r->role == sdl::Role::Notch) SDL_SetCursor(sdl::cached_cursor(clickable ? 1 : 0));
}

void raise_popup(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    if (!r) return;
    // SDL's raise asks for the focus too; the stacking order alone is wanted.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(r->window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
}

void hide_popup(WindowHandle window) {
    if (sdl::Record* r = sdl::find(window)) {
        SDL_HideWindow(r->window);
        r->hovered = false;
    }
    // The next pointer entry is reported again.
    sdl::state().alert_close_hovered = false;
}

ScreenPoint pointer_on_screen() {
    int x = 0, y = 0;
    if (sdl::ensure_video()) SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

namespace {

WorkArea display_work_area(int display) {
    WorkArea area;
    SDL_Rect usable{};
    if (!sdl::ensure_video() || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {0, 0, 1280, 800};
    area.rect = {usable.x, usable.y, usable.w, usable.h};
    float dpi = 0;
    // X servers often report a made-up value: like the main window, the
    // notch never draws below the base size and rounds to quarter steps.
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 96)
        area.dpi = static_cast<std::uint32_t>(std::lround(std::min(dpi / 96.0f, 4.0f) * 4.0f) * 24);
    return area;
}

}  // namespace

WorkArea popup_work_area(std::optional<WindowHandle> beside) {
    int display = 0;
    if (beside)
        if (sdl::Record* r = sdl::find(*beside)) display = std::max(SDL_GetWindowDisplayIndex(r->window), 0);
    return display_work_area(display);
}

WorkArea work_area_at(ScreenPoint point) {
    // The display holding the point, else the one whose bounds lie nearest.
    int best = 0;
    long long best_distance = -1;
    const int count = sdl::ensure_video() ? SDL_GetNumVideoDisplays() : 0;
    for (int i = 0; i < count; ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(i, &b) != 0) continue;
        const long long dx = point.x < b.x ? b.x - point.x : point.x >= b.x + b.w ? point.x - (b.x + b.w - 1) : 0;
        const long long dy = point.y < b.y ? b.y - point.y : point.y >= b.y + b.h ? point.y - (b.y + b.h - 1) : 0;
        const long long distance = dx * dx + dy * dy;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return display_work_area(best);
}

namespace {

struct ActiveWindow {
    Window id;
    core::Rect rect;
};

// The window the desktop names active (_NET_ACTIVE_WINDOW of the root) and
// its rectangle on the screen; nothing when there is none or it is not shown.
std::optional<ActiveWindow> active_window() {
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (active == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Window root = DefaultRootWindow(display);
    if (XGetWindowProperty(display, root, active, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return std::nullopt;
    Window window = None;
    // Desktops write it as WINDOW; a hand-set one (xprop) may read CARDINAL.
    if ((type == XA_WINDOW || type == XA_CARDINAL) && format == 32 && count == 1)
        window = *reinterpret_cast<Window*>(data);
    XFree(data);
    if (window == None) return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return std::nullopt;
    return ActiveWindow{window, core::Rect{x, y, attributes.width, attributes.height}};
}

}  // namespace

// The window in front is the one the desktop names active; the program's own
// popups never count (the notch and its halo are not what lies behind them).
bool foreground_covers(core::Rect rect) {
    const std::optional<ActiveWindow> front = active_window();
    if (!front) return false;
    for (auto& [id, record] : sdl::state().windows) {
        if (record->role == sdl::Role::Main) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(record->window, &info) && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.window == front->id)
            return false;
    }
    const core::Rect& r = front->rect;
    return r.x < rect.right() && rect.x < r.right() && r.y < rect.bottom() && rect.y < r.bottom();
}

}  // namespace plat
