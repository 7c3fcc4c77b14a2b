#pragma once
// Internal to the Windows platform layer: the per-UI-thread window state that
// the window procedures share.

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "plat/text_input.h"
#include "plat/window.h"

namespace plat::win32 {

struct FullScreenSaved {
    LONG_PTR style = 0;
    WINDOWPLACEMENT placement{};
};

struct FloatEntry {
    HWND window = nullptr;
    DragAreas areas;
};

struct WindowThreadState {
    HCURSOR main_cursor = nullptr;
    float min_width = 0;
    float min_height = 0;
    std::optional<FullScreenSaved> full_screen;
    std::shared_ptr<std::atomic<bool>> wake_flag;
    SurrogatePairer pairer;
    HWND main_window = nullptr;
    bool main_tracking = false;  // a WM_MOUSELEAVE is asked for the main window

    HWND tray_window = nullptr;
    HICON tray_icon = nullptr;
    UINT taskbar_created = 0;

    std::vector<FloatEntry> floats;
    HWND hovered_float = nullptr;
    HCURSOR float_cursor = nullptr;
    bool notch_tracking = false;
    bool notch_hover_clickable = false;

    HWND alert_window = nullptr;
    std::vector<std::uint32_t> alert_frame;
    std::int32_t alert_width = 0;
    std::int32_t alert_height = 0;
    bool alert_close_tracking = false;
};

WindowThreadState& thread_state();

inline HWND hwnd_of(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.value)); }
inline WindowHandle handle_of(HWND window) {
    return WindowHandle{static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window))};
}

// Shift, Control and Alt as GetKeyState reports them.
void send_modifiers();
// WM_CHAR and the IME messages, shared by the main window and floating panels.
LRESULT text_input_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
RECT exclude_autohide_taskbars(RECT rect);
// A key press as the event loop sees it: Modifiers, then the key's Input
// (named keys; Ctrl or Alt with a key as the plain character of the layout).
// True when the message is still to be translated and dispatched (plain
// typing and AltGr, whose text WM_CHAR brings; Alt+F4).
bool map_key_down(const MSG& msg);
std::int32_t saturate(double value);

constexpr UINT wake_message = WM_APP + 1;
constexpr UINT tray_message = WM_APP + 2;

}  // namespace plat::win32
