#pragma once
// The window events that every window of the program raises, and the one loop
// on the UI thread that hands them to the application. Both systems raise the
// same events in the same order with the same data.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "plat/window_handle.h"

namespace plat {

// The keys reported as keys; every other key reaches the application only as
// text, or not at all. Space is a key, never text.
enum class KeyCode : std::uint8_t {
    Enter,
    Backspace,
    Tab,
    Escape,
    Space,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

namespace ev {

struct CloseRequested {};
struct Focus {
    bool focused = false;
};
struct Resized {};
struct RedrawRequested {};
struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};
// Either a key of the table above or typed text (UTF-8, no control characters).
struct Input {
    std::variant<KeyCode, std::string> value;
};
struct PointerMoved {
    std::int32_t x = 0;  // client pixels
    std::int32_t y = 0;
};
struct MouseButton {
    std::uint8_t button = 0;  // 0 left, 1 right, 2 middle
    bool released = false;
};
struct Wheel {
    float horizontal = 0;  // notches
    float vertical = 0;
};
struct Wake {};
struct ZenClick {};
// action: 0 moved, 1 left, 2 left button released, 3 right button released
// (x, y on the screen), 4 wheel (the delta in notches as the bits of a float in x).
struct NotchPointer {
    std::uint32_t action = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};
// A floating panel window's input. action: 0 moved, 1 left, 2 button,
// 3 wheel, 4 focus, 5 redraw, 6 close requested.
struct FloatWindow {
    WindowHandle window;
    std::uint8_t action = 0;
    std::uint8_t button = 0;  // action 2
    bool flag = false;        // action 2: released; action 4: focused
    float delta = 0;          // action 3, notches
    std::int32_t x = 0;       // actions 0, 2, 3: client pixels
    std::int32_t y = 0;
};
struct ShowApp {};
struct AlertClick {
    bool open = false;
};
struct AlertCloseHover {
    bool hovered = false;
};
struct TrayClick {};
struct SessionEnding {};
struct Idle {};
// The input method's composition; empty when it ends.
struct Preedit {
    std::string text;
};
// action: 0 open at (x, y) screen, 1 pointer moved (client), 2 pointer left,
// 3 button (data[0] left, data[1] pressed), 4 Up, 5 Down, 6 Enter or Space,
// 7 Escape, 8 deactivated.
struct TrayMenu {
    std::uint8_t action = 0;
    std::uint8_t data[2] = {0, 0};
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct ForegroundChanged {};
// The pointer left the main window.
struct PointerLeft {};

}  // namespace ev

// The alternatives are in the order of their kind numbers: index() is the kind.
using WindowEvent =
    std::variant<ev::CloseRequested, ev::Focus, ev::Resized, ev::RedrawRequested, ev::Modifiers, ev::Input,
                 ev::PointerMoved, ev::MouseButton, ev::Wheel, ev::Wake, ev::ZenClick, ev::NotchPointer,
                 ev::FloatWindow, ev::ShowApp, ev::AlertClick, ev::AlertCloseHover, ev::TrayClick,
                 ev::SessionEnding, ev::Idle, ev::Preedit, ev::TrayMenu, ev::ForegroundChanged, ev::PointerLeft>;

// The application's answer to every event: sleep until something happens,
// sleep at most until a deadline, or end the loop.
struct LoopControl {
    enum class Kind { Wait, WaitUntil, Exit };
    Kind kind = Kind::Wait;
    std::chrono::steady_clock::time_point deadline{};

    static LoopControl wait() { return {}; }
    static LoopControl wait_until(std::chrono::steady_clock::time_point when) { return {Kind::WaitUntil, when}; }
    static LoopControl exit() { return {Kind::Exit, {}}; }
};

using AppHandler = std::function<LoopControl(const WindowEvent&)>;

// Installs the handler (it owns the application's state), runs the loop on the
// calling (UI) thread until the handler answers Exit or the system asks the
// program to quit, then removes the tray icon and drops the handler.
void run_event_loop(AppHandler handler);

// Delivers one event to the handler, or queues it when the handler is already
// running (an event raised from inside a handler call); queued events are
// handled in order before this returns. Without a handler the event is
// dropped. The answer is the one to the last event handled.
LoopControl handle_window_event(WindowEvent event);

// True once the handler answered Exit.
bool loop_quit_requested();

// Milliseconds to sleep for a WaitUntil deadline: 0 when it has passed, else
// the remaining time truncated, at most 4,294,967,294.
std::uint32_t wait_timeout_ms(std::chrono::steady_clock::time_point deadline,
                              std::chrono::steady_clock::time_point now);

// Posts the wake-up message to the main window; callable from any thread.
// The loop turns it into a Wake event after clearing the window's wake flag.
void post_wake(WindowHandle window);

}  // namespace plat
