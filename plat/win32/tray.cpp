#include "plat/tray.h"

#include <windows.h>
#include <shellapi.h>

#include "plat/events.h"
#include "plat/instance.h"
#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace plat {

using namespace win32;

namespace {

constexpr UINT tray_icon_id = 1;

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = tray_icon_id;
    return data;
}

bool add_icon(WindowThreadState& s) {
    NOTIFYICONDATAW data = icon_data(s.tray_window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = tray_message;
    data.hIcon = s.tray_icon;
    wcscpy_s(data.szTip, L"Tessaloo");
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

LRESULT CALLBACK tray_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    if (message == tray_message) {
        switch (static_cast<UINT>(lparam & 0xffffffff)) {
            case WM_RBUTTONUP: {
                POINT p{};
                GetCursorPos(&p);
                // In front, so that the menu closes when the user clicks elsewhere.
                SetForegroundWindow(window);
                ev::TrayMenu e;
                e.action = 0;
                e.x = p.x;
                e.y = p.y;
                handle_window_event(e);
                break;
            }
            case WM_LBUTTONDBLCLK: handle_window_event(ev::ShowApp{}); break;
            case WM_LBUTTONUP: handle_window_event(ev::TrayClick{}); break;
            default: break;
        }
        return 0;
    }
    if (s.taskbar_created && message == s.taskbar_created) {
        if (s.tray_icon) add_icon(s);  // Explorer restarted
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool create_tray_icon(WindowHandle) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WindowThreadState& s = thread_state();
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = tray_procedure;
    wc.hInstance = module;
    wc.hIcon = icon;
    wc.lpszClassName = L"tessaloo-tray";
    RegisterClassExW(&wc);
    // Titled with the instance name: a second start finds it by that title.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"tessaloo-tray", widen(instance_name()).c_str(), WS_POPUP, 0, 0,
                                  0, 0, nullptr, nullptr, module, nullptr);
    if (!window) return false;
    s.taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    s.tray_window = window;
    s.tray_icon = icon;
    return add_icon(s);
}

void remove_tray_icon() {
    WindowThreadState& s = thread_state();
    if (s.tray_window) {
        NOTIFYICONDATAW data = icon_data(s.tray_window);
        Shell_NotifyIconW(NIM_DELETE, &data);
        HWND window = s.tray_window;
        s.tray_window = nullptr;
        DestroyWindow(window);
    }
    s.tray_icon = nullptr;
}

}  // namespace plat
