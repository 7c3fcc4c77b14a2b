#pragma once
// Internal to the Linux platform layer: SDL2 start-up and the records of the
// program's windows, all owned by the UI thread.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "plat/window.h"

namespace plat::sdl {

enum class Role { Main, Float, Alert, Notch, Halo, Zen, TrayMenu, AlertClose, Popup };

struct Record {
    SDL_Window* window = nullptr;
    Role role = Role::Popup;
    DragAreas drag;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    bool hovered = false;
};

struct State {
    std::unordered_map<std::uint32_t, std::unique_ptr<Record>> windows;
    std::shared_ptr<std::atomic<bool>> wake_flag;
    std::uint32_t main_window = 0;
    SDL_Cursor* cursors[cursor_kind_count] = {};
    int float_cursor = 0;
    bool full_screen = false;
    bool notch_hover_clickable = false;
    bool alert_close_hovered = false;
    bool suppress_text = false;  // the text SDL reports for a key already handled
    std::uint32_t alert_window = 0;
    std::vector<std::uint32_t> alert_frame;
    std::int32_t alert_width = 0;
    std::int32_t alert_height = 0;
};

// UI thread only.
State& state();

// Starts SDL's video (and event) subsystem once; false when there is no display.
bool ensure_video();
// Starts only SDL's event queue (enough for wake-ups and instance requests).
void ensure_events();

// Event types of our own, registered once; safe from any thread.
std::uint32_t wake_event_type();
std::uint32_t show_event_type();

// The system cursor of a kind (0 arrow ... 8 not allowed), made once.
SDL_Cursor* cached_cursor(int kind);

Record* find(WindowHandle window);
Record* find(std::uint32_t sdl_id);
WindowHandle handle_of(SDL_Window* window);

// Adds a window to the records with the hit test that its drag areas drive.
Record& adopt(SDL_Window* window, Role role);
void forget(std::uint32_t sdl_id);

// Draws the whole texture to the window; creates renderer and texture as needed.
bool upload_and_show(Record& record, const std::uint32_t* pixels, int pitch_pixels, SDL_Rect rect,
                     int frame_width, int frame_height);

// Copies the rectangle of a frame (its first pixel at `pixels`) into the
// window's surface and shows that rectangle alone. False when the window
// has a renderer or no surface can be had: the caller then draws through a
// renderer.
bool show_on_surface(Record& record, const std::uint32_t* pixels, int pitch_pixels, SDL_Rect rect);

}  // namespace plat::sdl
