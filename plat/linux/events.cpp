/*
 * Turns SDL events into the application's own events and runs the main loop that delivers them.
 * Each event from SDL goes through one dispatcher, which picks a handler by type; most handlers
 * then look up the window's role to decide what to send through handle_window_event. Key handling
 * shares two pieces of state: a flag that stops a key already sent from arriving again as text,
 * and the last raw X11 key press, kept until it is known whether SDL reports it. The loop empties
 * the queue, settles that press, sends Idle, and lets the answer decide how long to sleep.
 */
#include "plat/events.h"

#include <SDL2/SDL_syswm.h>

#include <bit>
#include <optional>

#include "plat/dispatch.h"
#include "plat/linux/rawkeys.h"
#include "plat/linux/sdl.h"
#include "plat/text_input.h"
#include "plat/tray.h"

namespace plat {

namespace {

ev::Modifiers modifiers_of(Uint16 mod) {
    // AltGr is Control and Alt together, as the other system reports it.
    bool altgr = (mod & KMOD_MODE) != 0;
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0 || altgr, (mod & KMOD_ALT) != 0 || altgr};
}

// For events that carry no modifier state of their own: sent just before them, so the handler
// judges the click, wheel turn or focus change with the current keys.
void send_modifiers() { handle_window_event(modifiers_of(static_cast<Uint16>(SDL_GetModState()))); }

// Gives nothing for keys that have no KeyCode here, letters and digits among them; on_key_down
// then treats them as text or shortcuts.
std::optional<KeyCode> key_code_of(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_F1: return KeyCode::F1;
        case SDLK_F2: return KeyCode::F2;
        case SDLK_F3: return KeyCode::F3;
        case SDLK_F4: return KeyCode::F4;
        case SDLK_F5: return KeyCode::F5;
        case SDLK_F6: return KeyCode::F6;
        case SDLK_F7: return KeyCode::F7;
        case SDLK_F8: return KeyCode::F8;
        case SDLK_F9: return KeyCode::F9;
        case SDLK_F10: return KeyCode::F10;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        default: return std::nullopt;
    }
}

bool is_modifier_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE: return true;
        default: return false;
    }
}

// The character a key gives with only Shift and Caps Lock applied (used for
// Ctrl+key and Alt+key, which the application wants as the plain letter).
std::string plain_text_of(SDL_Keycode key, bool shift, bool caps) {
    // SDL sets the scancode bit in key codes that stand for no character, such as the arrow keys.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK)) return {};
    char32_t c = static_cast<char32_t>(key);
    if (c >= 'a' && c <= 'z') {
        // Shift and Caps Lock cancel each other: 'a' becomes 'A' with one of them and stays 'a'
        // with both.
        if (shift != caps) c = c - 'a' + 'A';
    } else if (shift && c < 0x80) {
        // The two strings pair by position, after the US layout: '2' at index 1 becomes '@' at
        // index 1. No character is in both, so a replaced one is not matched again later in the
        // loop. Both must keep the same length and order.
        static const char from[] = "1234567890-=[];'\\,./`";
        static const char to[] = "!@#$%^&*()_+{}:\"|<>?~";
        for (int i = 0; from[i]; ++i)
            if (static_cast<char32_t>(from[i]) == c) c = static_cast<unsigned char>(to[i]);
    }
    return utf8_of(c);
}

sdl::Role role_of(std::uint32_t id) {
    sdl::Record* r = sdl::find(id);
    // An id with no record, for instance of a window already forgotten, counts as a popup, a role
    // that no handler here acts on.
    return r ? r->role : sdl::Role::Popup;
}

// Only asks: no window is closed here, the handler decides. Windows of other roles ignore the
// request.
void close_requested(std::uint32_t id) {
    sdl::Role role = role_of(id);
    if (role == sdl::Role::Main)
        handle_window_event(ev::CloseRequested{});
    else if (role == sdl::Role::Float)
        handle_window_event(ev::FloatWindow{WindowHandle{id}, 6});
}

// Actions sent from this file are 1 for movement, 2 for leaving, 3 for a button, 4 and 5 for up
// and down, 6 for choosing, 7 for Escape and 8 for lost focus. Position and the two data bytes
// stay zero where an action has no use for them.
void tray_menu_event(std::uint8_t action, std::int32_t x = 0, std::int32_t y = 0, std::uint8_t first = 0,
                     std::uint8_t second = 0) {
    ev::TrayMenu e;
    e.action = action;
    e.data[0] = first;
    e.data[1] = second;
    e.x = x;
    e.y = y;
    handle_window_event(e);
}

bool shown(std::uint32_t id) {
    sdl::Record* r = sdl::find(id);
    return r && (SDL_GetWindowFlags(r->window) & SDL_WINDOW_SHOWN) != 0;
}

// The keys of an open tray menu are its own: they move between its items,
// choose one or close it, and type nothing anywhere.
void tray_menu_key(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_UP: tray_menu_event(4); break;
        case SDLK_DOWN: tray_menu_event(5); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: tray_menu_event(6); break;
        case SDLK_ESCAPE: tray_menu_event(7); break;
        default: break;
    }
}

void on_key_down(const SDL_KeyboardEvent& key) {
    sdl::State& s = sdl::state();
    // Cleared at each key-down, so a flag left by a key that produced no text cannot swallow the
    // text of a later one.
    s.suppress_text = false;
    if (role_of(key.windowID) == sdl::Role::TrayMenu && shown(key.windowID)) {
        tray_menu_key(key.keysym.sym);
        s.suppress_text = true;
        return;
    }
    ev::Modifiers mods = modifiers_of(key.keysym.mod);
    // Sent before the key itself, so the handler already knows the modifiers when the input
    // arrives.
    handle_window_event(mods);
    SDL_Keycode sym = key.keysym.sym;
    if (mods.alt && !mods.control && sym == SDLK_F4) {
        // Only the press closes: the repeats of a held Alt+F4 would close
        // again the window that the notch has just brought back.
        if (!key.repeat) close_requested(key.windowID);
        s.suppress_text = true;
        return;
    }
    // Some of these keys, such as Space, also make SDL send text; without the flag the application
    // would get them twice.
    if (std::optional<KeyCode> code = key_code_of(sym)) {
        handle_window_event(ev::Input{*code});
        s.suppress_text = true;
        return;
    }
    if (is_modifier_key(sym)) return;
    // True when exactly one of the two is held, which makes the key a shortcut: Ctrl+Shift+C is
    // sent as "C". With both held, as for AltGr, or with neither, the layout's own text is
    // awaited.
    if (mods.control != mods.alt) {
        std::string text = plain_text_of(sym, mods.shift, (key.keysym.mod & KMOD_CAPS) != 0);
        if (!text.empty() && !has_control_character(text)) handle_window_event(ev::Input{text});
        s.suppress_text = true;
    }
    // Otherwise the key's text arrives as text input.
}

// A key press the library reported no key for (a character outside the key
// map): its character comes from the raw key reader, and whatever text the
// library makes of such a press is not taken, as it may name another key.
struct UnknownPress {
    unsigned long time = 0;
    unsigned keycode = 0;
    bool reported = false;  // the library sent a key-down for it after all
};
// Set by a raw KeyPress, marked by the SDL key-down that belongs to it, and cleared by
// settle_last_press when the next raw press comes or the queue is empty.
std::optional<UnknownPress> last_press;

void settle_last_press() {
    if (!last_press) return;
    // Copied and cleared before anything is sent, so one press gives at most one input.
    const UnknownPress press = *last_press;
    last_press.reset();
    if (press.reported) return;
    if (auto text = rawkeys::text_of(press.time, press.keycode); text && !has_control_character(*text))
        handle_window_event(ev::Input{*text});
}

void on_system_event(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11) return;
    const auto& x = msg.msg.x11.event;
    // Key code 0 is an input method's committed text, which the library sends.
    if (x.type != 2 /* KeyPress */ || x.xkey.keycode == 0) return;
    // The press before this one must be settled first, or the new one would overwrite it and its
    // character would be lost.
    settle_last_press();
    // The mask is 4 + 8 = 12, so a state with Control (4) or Alt (8) set is not recorded: such a
    // press is a shortcut and types no character.
    constexpr unsigned control_or_alt = (1u << 2) | (1u << 3);  // ControlMask, Mod1Mask
    if (x.xkey.state & control_or_alt) return;
    last_press = UnknownPress{x.xkey.time, x.xkey.keycode, false};
}

void on_text(const SDL_TextInputEvent& text) {
    sdl::State& s = sdl::state();
    // Tested before the flag, so text from an unreported press is dropped without using up the
    // suppression.
    if (last_press && !last_press->reported) return;
    if (s.suppress_text) {
        // The flag covers a single text event; the next one counts again.
        s.suppress_text = false;
        return;
    }
    std::string clean = without_control_characters(text.text);
    if (!clean.empty()) handle_window_event(ev::Input{clean});
}

void on_window_event(const SDL_WindowEvent& w) {
    sdl::Role role = role_of(w.windowID);
    WindowHandle handle{w.windowID};
    switch (w.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A window with no area has nothing to lay out or draw.
            if (w.data1 <= 0 || w.data2 <= 0) break;
            if (role == sdl::Role::Main) {
                sdl::Record* r = sdl::find(w.windowID);
                // A minimized main window sends no resize.
                if (r && !(SDL_GetWindowFlags(r->window) & SDL_WINDOW_MINIMIZED))
                    handle_window_event(ev::Resized{});
            } else if (role == sdl::Role::Float) {
                handle_window_event(ev::FloatWindow{handle, 5});
            }
            break;
        // Reported like a resize, even if the size in pixels is the same.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (role == sdl::Role::Main) handle_window_event(ev::Resized{});
            if (role == sdl::Role::Float) handle_window_event(ev::FloatWindow{handle, 5});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (role == sdl::Role::Main) handle_window_event(ev::RedrawRequested{});
            if (role == sdl::Role::Float) handle_window_event(ev::FloatWindow{handle, 5});
            if (role == sdl::Role::Alert) {
                sdl::State& s = sdl::state();
                sdl::Record* r = sdl::find(w.windowID);
                // The alert is drawn again from its kept frame, without asking the application.
                // The pixel count must equal width times height, as the upload reads that many: a
                // 300 by 100 alert needs 30000 entries.
                if (r && !s.alert_frame.empty() &&
                    s.alert_frame.size() == static_cast<std::size_t>(s.alert_width) * static_cast<std::size_t>(s.alert_height))
                    sdl::upload_and_show(*r, s.alert_frame.data(), s.alert_width, {0, 0, s.alert_width, s.alert_height},
                                         s.alert_width, s.alert_height);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            bool focused = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (role == sdl::Role::Main) {
                // Keys pressed or let go while another window had the focus sent no events here,
                // so the modifiers are brought up to date first.
                send_modifiers();
                handle_window_event(ev::Focus{focused});
            } else if (role == sdl::Role::Float) {
                send_modifiers();
                ev::FloatWindow e{handle, 4};
                e.flag = focused;
                handle_window_event(e);
            } else if (role == sdl::Role::TrayMenu && !focused) {
                tray_menu_event(8);
            }
            break;
        }
        case SDL_WINDOWEVENT_CLOSE: close_requested(w.windowID); break;
        case SDL_WINDOWEVENT_LEAVE:
            if (sdl::Record* r = sdl::find(w.windowID)) r->hovered = false;
            if (role == sdl::Role::Main) handle_window_event(ev::PointerLeft{});
            if (role == sdl::Role::Float) handle_window_event(ev::FloatWindow{handle, 1});
            if (role == sdl::Role::Notch) handle_window_event(ev::NotchPointer{1, 0, 0});
            if (role == sdl::Role::TrayMenu) tray_menu_event(2);
            // The flag, set in on_motion, makes the hover event go out only when the state
            // changes.
            if (role == sdl::Role::AlertClose && sdl::state().alert_close_hovered) {
                sdl::state().alert_close_hovered = false;
                handle_window_event(ev::AlertCloseHover{false});
            }
            break;
        default: break;
    }
}

std::uint8_t button_index(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // 255 marks buttons that the application does not handle; on_button drops them before
        // doing anything else.
        default: return 255;
    }
}

void on_button(const SDL_MouseButtonEvent& b) {
    bool released = b.type == SDL_MOUSEBUTTONUP;
    std::uint8_t button = button_index(b.button);
    if (button == 255) return;
    sdl::Role role = role_of(b.windowID);
    if (role == sdl::Role::Main || role == sdl::Role::Float) {
        // While a button is down the mouse stays captured, so a drag that leaves the window still
        // gets its movement and its release. Capture ends only when the last of the three buttons
        // is up: with left and right held, letting go of left keeps it.
        if (!released)
            SDL_CaptureMouse(SDL_TRUE);
        else if ((SDL_GetMouseState(nullptr, nullptr) &
                  (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)) == 0)
            SDL_CaptureMouse(SDL_FALSE);
    }
    if (role == sdl::Role::Main) {
        handle_window_event(ev::MouseButton{button, released});
    } else if (role == sdl::Role::Float) {
        send_modifiers();
        ev::FloatWindow e{WindowHandle{b.windowID}, 2};
        e.button = button;
        e.flag = released;
        e.x = b.x;
        e.y = b.y;
        handle_window_event(e);
    } else if (role == sdl::Role::Alert && released && button != 2) {
        // Only the release counts as a click. The flag is true for the left button and false for
        // the right one; the alert's close button below sends false too.
        handle_window_event(ev::AlertClick{button == 0});
    } else if (role == sdl::Role::AlertClose && released && button == 0) {
        handle_window_event(ev::AlertClick{false});
    } else if (role == sdl::Role::Zen && released && button == 0) {
        handle_window_event(ev::ZenClick{});
    } else if (role == sdl::Role::Notch && released && button == 0) {
        handle_window_event(ev::NotchPointer{2, b.x, b.y});
    } else if (role == sdl::Role::Notch && released && button == 1) {
        int x = 0, y = 0;
        // The right click gives the position on the screen, unlike the left click above, which
        // gives it inside the window.
        SDL_GetGlobalMouseState(&x, &y);
        handle_window_event(ev::NotchPointer{3, x, y});
    } else if (role == sdl::Role::TrayMenu && button != 2) {
        // Both press and release are sent: the first byte tells whether it was the left button,
        // the second whether it went down.
        tray_menu_event(3, 0, 0, button == 0, !released);
    }
}

void on_motion(const SDL_MouseMotionEvent& m) {
    sdl::Role role = role_of(m.windowID);
    if (role == sdl::Role::Main) {
        handle_window_event(ev::PointerMoved{m.x, m.y});
    } else if (role == sdl::Role::Float) {
        if (sdl::Record* r = sdl::find(m.windowID)) {
            // Stays set until the leave event for this window clears it.
            r->hovered = true;
            SDL_SetCursor(sdl::cached_cursor(sdl::state().float_cursor));
        }
        ev::FloatWindow e{WindowHandle{m.windowID}, 0};
        e.x = m.x;
        e.y = m.y;
        handle_window_event(e);
    } else if (role == sdl::Role::Notch) {
        // Cursor 1 is used only while the state says the spot under the pointer can be clicked,
        // otherwise cursor 0.
        SDL_SetCursor(sdl::cached_cursor(sdl::state().notch_hover_clickable ? 1 : 0));
        handle_window_event(ev::NotchPointer{0, m.x, m.y});
    } else if (role == sdl::Role::TrayMenu) {
        tray_menu_event(1, m.x, m.y);
    } else if (role == sdl::Role::AlertClose && !sdl::state().alert_close_hovered) {
        sdl::state().alert_close_hovered = true;
        handle_window_event(ev::AlertCloseHover{true});
    }
}

void on_wheel(const SDL_MouseWheelEvent& w) {
    // With a flipped direction SDL gives the values with the opposite sign; this brings both cases
    // to one meaning.
    float sign = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    float horizontal = w.preciseX * sign;
    float vertical = w.preciseY * sign;
    sdl::Role role = role_of(w.windowID);
    if (role == sdl::Role::Main) {
        send_modifiers();
        handle_window_event(ev::Wheel{horizontal, vertical});
    } else if (role == sdl::Role::Notch) {
        // One event an axis; the horizontal wheel with the opposite sign.
        if (vertical != 0) handle_window_event(ev::NotchPointer{4, std::bit_cast<std::int32_t>(vertical), 0});
        if (horizontal != 0) handle_window_event(ev::NotchPointer{4, std::bit_cast<std::int32_t>(-horizontal), 0});
    } else if (role == sdl::Role::Float && vertical != 0) {
        send_modifiers();
        int x = 0, y = 0;
        // The position is asked for separately, as the pointer stands when the event is handled. A
        // purely horizontal turn never gets here.
        SDL_GetMouseState(&x, &y);
        ev::FloatWindow e{WindowHandle{w.windowID}, 3};
        e.delta = vertical;
        e.x = x;
        e.y = y;
        handle_window_event(e);
    }
}

void dispatch_sdl_event(const SDL_Event& e) {
    // The wake and show types come from calls, not constants, so they cannot be case labels in the
    // switch below.
    if (e.type == sdl::wake_event_type()) {
        // Cleared before the handler runs, so a flag set again during the handling stays set.
        if (sdl::state().wake_flag) sdl::state().wake_flag->store(false);
        handle_window_event(ev::Wake{});
        return;
    }
    if (e.type == sdl::show_event_type()) {
        handle_window_event(ev::ShowApp{});
        return;
    }
    switch (e.type) {
        case SDL_QUIT: handle_window_event(ev::SessionEnding{}); break;
        case SDL_WINDOWEVENT: on_window_event(e.window); break;
        case SDL_KEYDOWN:
            // Marked before the key is handled, so text that follows it is accepted and
            // settle_last_press adds no second input.
            if (last_press) last_press->reported = true;
            on_key_down(e.key);
            break;
        case SDL_SYSWMEVENT:
            if (e.syswm.msg) on_system_event(*e.syswm.msg);
            break;
        case SDL_KEYUP: {
            sdl::Role role = role_of(e.key.windowID);
            // A key release sends only the modifiers left after it, and only for the windows that
            // take typing.
            if (role == sdl::Role::Main || role == sdl::Role::Float) handle_window_event(modifiers_of(e.key.keysym.mod));
            break;
        }
        case SDL_TEXTINPUT: on_text(e.text); break;
        case SDL_TEXTEDITING: handle_window_event(ev::Preedit{e.edit.text}); break;
        case SDL_MOUSEMOTION: on_motion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: on_button(e.button); break;
        case SDL_MOUSEWHEEL: on_wheel(e.wheel); break;
        default: break;
    }
}

}  // namespace

// Puts an event in SDL's queue, which SDL allows from any thread, and so ends a sleep in
// run_event_loop. The dispatcher then sends Wake without looking at the window id.
void post_wake(WindowHandle window) {
    SDL_Event e{};
    e.type = sdl::wake_event_type();
    e.user.windowID = static_cast<Uint32>(window.value);
    SDL_PushEvent(&e);
}

void run_event_loop(AppHandler handler) {
    sdl::ensure_events();
    // SDL keeps these raw events off by default; without them on_system_event would never run and
    // no unreported key would be recovered.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (sdl::Record* main = sdl::find(sdl::state().main_window)) {
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo needs the version filled in beforehand and fails without it. The raw
        // key reader is started for X11 windows alone.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(main->window, &info) && info.subsystem == SDL_SYSWM_X11)
            rawkeys::start(info.info.x11.window);
    }
    install_app_handler(std::move(handler));
    SDL_Event e;
    for (;;) {
        // Waiting events are all handled before Idle is sent, so the handler is idle only once the
        // queue is empty. A quit request is checked after each one.
        if (SDL_PollEvent(&e)) {
            dispatch_sdl_event(e);
            if (loop_quit_requested()) break;
            continue;
        }
        settle_last_press();  // the library has sent all it had for it
        LoopControl answer = handle_window_event(ev::Idle{});
        if (loop_quit_requested() || answer.kind == LoopControl::Kind::Exit) break;
        bool got = false;
        // Wait sleeps until an event comes, with no time limit; the other answer left here carries
        // a deadline.
        if (answer.kind == LoopControl::Kind::Wait) {
            got = SDL_WaitEvent(&e) == 1;
        } else {
            std::uint32_t ms = wait_timeout_ms(answer.deadline, std::chrono::steady_clock::now());
            // The deadline has been reached, so the loop goes round again and sends Idle at once
            // instead of sleeping.
            if (ms == 0) continue;
            // SDL takes a signed int: 3000000000 ms is cut to 2147483647, about 24.8 days, after
            // which the loop works out the rest anew.
            got = SDL_WaitEventTimeout(&e, ms > 0x7fffffffu ? 0x7fffffff : static_cast<int>(ms)) == 1;
        }
        if (got) {
            dispatch_sdl_event(e);
            if (loop_quit_requested()) break;
        }
    }
    // The key reader was given the main window's id, so it stops while that window still exists.
    // The handler is dropped before the windows are destroyed.
    rawkeys::stop();
    remove_tray_icon();
    drop_app_handler();
    // The program ends after the loop: the windows go now. SDL itself stays
    // up until the process ends (a background thread may still post to it).
    sdl::State& s = sdl::state();
    while (!s.windows.empty()) sdl::forget(s.windows.begin()->first);
    // Taken by reference, so each freed slot really becomes null and no cached pointer to a freed
    // cursor remains.
    for (SDL_Cursor*& cursor : s.cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    // SDL numbers its windows from 1, so 0 means there is no main window.
    s.main_window = 0;
}

}  // namespace plat
