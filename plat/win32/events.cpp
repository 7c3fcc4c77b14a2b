#include "plat/events.h"

#include <windows.h>

#include "plat/dispatch.h"
#include "plat/tray.h"
#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace plat {

namespace {

constexpr DWORD longest_wait_ms = 4'294'967'294u;  // one less than INFINITE

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

std::optional<KeyCode> key_code_of(WPARAM vk) {
    switch (vk) {
        case VK_RETURN: return KeyCode::Enter;
        case VK_BACK: return KeyCode::Backspace;
        case VK_TAB: return KeyCode::Tab;
        case VK_ESCAPE: return KeyCode::Escape;
        case VK_SPACE: return KeyCode::Space;
        case VK_UP: return KeyCode::Up;
        case VK_DOWN: return KeyCode::Down;
        case VK_LEFT: return KeyCode::Left;
        case VK_RIGHT: return KeyCode::Right;
        case VK_HOME: return KeyCode::Home;
        case VK_END: return KeyCode::End;
        case VK_INSERT: return KeyCode::Insert;
        case VK_DELETE: return KeyCode::Delete;
        case VK_PRIOR: return KeyCode::PageUp;
        case VK_NEXT: return KeyCode::PageDown;
        case VK_F1: return KeyCode::F1;
        case VK_F2: return KeyCode::F2;
        case VK_F3: return KeyCode::F3;
        case VK_F4: return KeyCode::F4;
        case VK_F5: return KeyCode::F5;
        case VK_F6: return KeyCode::F6;
        case VK_F7: return KeyCode::F7;
        case VK_F8: return KeyCode::F8;
        case VK_F9: return KeyCode::F9;
        case VK_F10: return KeyCode::F10;
        case VK_F11: return KeyCode::F11;
        case VK_F12: return KeyCode::F12;
        default: return std::nullopt;
    }
}

bool is_modifier_key(WPARAM vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN ||
           (vk >= VK_LSHIFT && vk <= VK_RMENU);
}

}  // namespace

bool win32::map_key_down(const MSG& msg) {
    const WPARAM vk = msg.wParam;
    const UINT scan = (static_cast<UINT>(msg.lParam) >> 16) & 0xff;
    const bool shift = key_down(VK_SHIFT), control = key_down(VK_CONTROL), alt = key_down(VK_MENU);
    handle_window_event(ev::Modifiers{shift, control, alt});
    if (alt && vk == VK_F4) return true;  // the system turns it into WM_CLOSE
    if (std::optional<KeyCode> code = key_code_of(vk)) {
        handle_window_event(ev::Input{*code});
        return false;
    }
    if (is_modifier_key(vk)) return false;
    if (control != alt) {
        // The plain letter as typed with Shift and Caps Lock only.
        BYTE state[256] = {};
        if (shift) state[VK_SHIFT] = 0x80;
        state[VK_CAPITAL] = static_cast<BYTE>(GetKeyState(VK_CAPITAL) & 1);
        wchar_t buffer[8] = {};
        int n = ToUnicodeEx(static_cast<UINT>(vk), scan, state, buffer, 8, 4, GetKeyboardLayout(0));
        if (n >= 1 && n <= 8) {
            std::string text = win32::narrow(std::wstring_view(buffer, static_cast<size_t>(n)));
            if (!has_control_character(text)) handle_window_event(ev::Input{text});
        }
        return false;
    }
    return true;  // AltGr and plain typing: WM_CHAR brings the text
}

void post_wake(WindowHandle window) { PostMessageW(win32::hwnd_of(window), win32::wake_message, 0, 0); }

void run_event_loop(AppHandler handler) {
    install_app_handler(std::move(handler));
    MSG msg{};
    for (;;) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            LoopControl answer = handle_window_event(ev::Idle{});
            if (loop_quit_requested() || answer.kind == LoopControl::Kind::Exit) break;
            DWORD timeout = INFINITE;
            if (answer.kind == LoopControl::Kind::WaitUntil) {
                timeout = wait_timeout_ms(answer.deadline, std::chrono::steady_clock::now());
                if (timeout > longest_wait_ms) timeout = longest_wait_ms;
                if (timeout == 0) continue;
            }
            MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        if (msg.message == WM_QUIT) break;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            if (win32::map_key_down(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        } else {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (loop_quit_requested()) break;
    }
    remove_tray_icon();
    drop_app_handler();
}

}  // namespace plat
