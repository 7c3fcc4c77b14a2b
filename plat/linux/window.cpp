#include "plat/window.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "core/fatal.h"
#include "core/placement.h"
#include "plat/linux/sdl.h"
#include "plat/paths.h"

namespace plat {

namespace {

std::int32_t scaled(float size, float scale) {
    double v = static_cast<double>(size) * scale;
    if (std::isnan(v)) return 0;
    if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

float display_scale(int display) {
    float dpi = 0;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) return 1.0f;
    // X servers often report a nominal or made-up value; below 96 is never a
    // reason to draw smaller than the base size.
    float scale = std::round(dpi / 96.0f * 4.0f) / 4.0f;
    return scale < 1.0f ? 1.0f : (scale > 4.0f ? 4.0f : scale);
}

SDL_SystemCursor system_cursor(int kind) {
    static const SDL_SystemCursor table[cursor_kind_count] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENWSE,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_NO,
    };
    return table[kind >= 0 && kind < cursor_kind_count ? kind : 0];
}

}  // namespace

SDL_Cursor* sdl::cached_cursor(int kind) {
    sdl::State& s = sdl::state();
    int k = kind >= 0 && kind < cursor_kind_count ? kind : 0;
    if (!s.cursors[k]) s.cursors[k] = SDL_CreateSystemCursor(system_cursor(k));
    return s.cursors[k];
}

MainWindow create_main_window(std::string_view title, float width, float height, float min_width,
                              float min_height, bool show) {
    if (!sdl::ensure_video()) core::fatal("cannot create the window");
    float scale = display_scale(0);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | (show ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    // Centred, and kept inside the display's usable area: at a high scale a
    // small screen cannot hold the window whole.
    core::Rect placed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scaled(width, scale), scaled(height, scale)};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        core::Rect work{usable.x, usable.y, usable.w, usable.h};
        placed.x = work.x + (work.w - placed.w) / 2;
        placed.y = work.y + (work.h - placed.h) / 2;
        placed = core::fit_to_work_area(placed, work);
    }
    SDL_Window* window = SDL_CreateWindow(std::string(title).c_str(), placed.x, placed.y, placed.w, placed.h,
                                          flags);
    if (!window) core::fatal("cannot create the window");
    SDL_SetWindowMinimumSize(window, scaled(min_width, scale), scaled(min_height, scale));
    sdl::adopt(window, sdl::Role::Main);
    SDL_SetCursor(sdl::cached_cursor(0));

    sdl::State& s = sdl::state();
    s.main_window = SDL_GetWindowID(window);
    s.wake_flag = std::make_shared<std::atomic<bool>>(false);
    return MainWindow{sdl::handle_of(window), s.wake_flag};
}

ClientSize client_size(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    if (!r) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(r->window, &w, &h);
    return {w < 0 ? 0 : w, h < 0 ? 0 : h};
}

std::uint32_t window_dpi(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    int display = r ? SDL_GetWindowDisplayIndex(r->window) : 0;
    return static_cast<std::uint32_t>(std::lround(display_scale(display < 0 ? 0 : display) * 96.0f));
}

void set_cursor(WindowHandle, int kind) { SDL_SetCursor(sdl::cached_cursor(kind)); }

// The drag itself is started by the hit test of the drag areas when the
// button goes down (set_drag_areas); by the time the application sees the
// press there is nothing left to start.
void begin_window_drag(WindowHandle) {}
void begin_resize_drag(WindowHandle, int) {}

void set_frame_colours(WindowHandle, bool, std::uint32_t) {}

void set_drag_areas(WindowHandle window, DragAreas areas) {
    if (sdl::Record* r = sdl::find(window)) r->drag = std::move(areas);
}

void place_ime(WindowHandle, std::int32_t x, std::int32_t y, std::int32_t height) {
    SDL_Rect rect{x, y, 1, height};
    SDL_SetTextInputRect(&rect);
}

bool is_full_screen() { return sdl::state().full_screen; }

void set_full_screen(WindowHandle window, bool on) {
    sdl::Record* r = sdl::find(window);
    sdl::State& s = sdl::state();
    if (!r || on == s.full_screen) return;
    if (SDL_SetWindowFullscreen(r->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) s.full_screen = on;
}

void show_window(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    if (!r) return;
    if (SDL_GetWindowFlags(r->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(r->window);
    SDL_ShowWindow(r->window);  // mapped on return, so that it can take the focus
    // The raise asks the desktop's window manager to make it the active
    // window; without one (or with one that refuses), the focus is given
    // here, so that the keys go to the window the user sees come up.
    SDL_RaiseWindow(r->window);
    SDL_SetWindowInputFocus(r->window);
}

void minimize_window(WindowHandle window) {
    if (sdl::Record* r = sdl::find(window)) SDL_MinimizeWindow(r->window);
}

bool is_maximized(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    return r && (SDL_GetWindowFlags(r->window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void set_maximized(WindowHandle window, bool on) {
    sdl::Record* r = sdl::find(window);
    if (!r) return;
    if (on) SDL_MaximizeWindow(r->window);
    else SDL_RestoreWindow(r->window);
}

void place_window(WindowHandle window, core::Rect rect) {
    sdl::Record* r = sdl::find(window);
    if (!r) return;
    if (SDL_GetWindowFlags(r->window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(r->window);
    SDL_SetWindowSize(r->window, std::max(rect.w, 1), std::max(rect.h, 1));
    SDL_SetWindowPosition(r->window, rect.x, rect.y);
}

core::Rect window_rect(WindowHandle window) {
    sdl::Record* r = sdl::find(window);
    if (!r) return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(r->window, &x, &y);
    SDL_GetWindowSize(r->window, &w, &h);
    return {x, y, w, h};
}

void hide_window(WindowHandle window) {
    if (sdl::Record* r = sdl::find(window)) SDL_HideWindow(r->window);
}

namespace {

// The main window as a message box's parent: the box then goes through that
// window's own video driver, and not first through another driver's helper
// program, which may fail without a desktop session.
SDL_Window* message_box_parent() {
    sdl::Record* main = sdl::find(sdl::state().main_window);
    return main ? main->window : nullptr;
}

}  // namespace

bool ask_yes_no(std::string_view caption, std::string_view text) {
    std::string c(caption), t(text);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING, message_box_parent(), c.c_str(), t.c_str(), 2, buttons, nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return false;
    return answer == 1;
}

bool ask_choice(std::string_view caption, std::string_view text, std::string_view accept, std::string_view cancel) {
    std::string c(caption), t(text), yes(accept), no(cancel);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes.c_str()},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no.c_str()},
    };
    SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING, message_box_parent(), c.c_str(), t.c_str(), 2, buttons, nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return false;
    return answer == 1;
}

bool system_uses_light_theme() {
    // The desktop's choice as GTK keeps it; a desktop that says nothing is dark.
    if (auto theme = env("GTK_THEME")) {
        if (theme->find(":dark") != std::string::npos || theme->find("-dark") != std::string::npos) return false;
        if (theme->find(":light") != std::string::npos) return true;
    }
    std::ifstream file(user_config_base() + "/gtk-3.0/settings.ini");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("gtk-application-prefer-dark-theme", 0) != 0) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        return value.rfind("0", 0) == 0 || value.rfind("false", 0) == 0;
    }
    return false;
}

// X offers no portable notice of other programs' windows coming to the front;
// the program's own focus changes arrive as Focus events.
void watch_foreground_changes() {}

}  // namespace plat
