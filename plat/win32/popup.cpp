#include "plat/popup.h"

#include <windows.h>
#include <dwmapi.h>

#include <algorithm>
#include <bit>

#include "plat/events.h"
#include "plat/win32/dpi.h"
#include "plat/win32/lookup.h"
#include "plat/win32/popups.h"
#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace plat {

using namespace win32;

namespace {

constexpr DWORD corner_preference_attribute = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD corner_round = 2;
constexpr DWORD dark_mode_attribute = 20;          // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD border_colour_attribute = 34;      // DWMWA_BORDER_COLOR
constexpr int accent_policy_attribute = 19;
constexpr int acrylic_blur_behind = 4;

struct AccentPolicy {
    int state;
    int flags;
    std::uint32_t gradient;
    int animation;
};
struct CompositionData {
    int attribute;
    void* data;
    SIZE_T size;
};
using SetCompositionAttribute = BOOL(WINAPI*)(HWND, CompositionData*);

FloatEntry* float_entry(HWND window) {
    for (FloatEntry& e : thread_state().floats)
        if (e.window == window) return &e;
    return nullptr;
}

void track_leave(HWND window) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    TrackMouseEvent(&track);
}

void raise_float(HWND window, std::uint8_t action, std::int32_t x = 0, std::int32_t y = 0) {
    ev::FloatWindow e{handle_of(window), action};
    e.x = x;
    e.y = y;
    handle_window_event(e);
}

LRESULT hit_code(HWND window, LPARAM lparam) {
    POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ScreenToClient(window, &p);
    RECT client{};
    GetClientRect(window, &client);
    const FloatEntry* entry = float_entry(window);
    DragAreas areas = entry ? entry->areas : DragAreas{};
    switch (hit_test(p.x, p.y, client.right, client.bottom, areas)) {
        case HitArea::Client: return HTCLIENT;
        case HitArea::Caption: return HTCAPTION;
        case HitArea::Left: return HTLEFT;
        case HitArea::Right: return HTRIGHT;
        case HitArea::Top: return HTTOP;
        case HitArea::Bottom: return HTBOTTOM;
        case HitArea::TopLeft: return HTTOPLEFT;
        case HitArea::TopRight: return HTTOPRIGHT;
        case HitArea::BottomLeft: return HTBOTTOMLEFT;
        case HitArea::BottomRight: return HTBOTTOMRIGHT;
    }
    return HTCLIENT;
}

LRESULT CALLBACK float_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    switch (message) {
        case WM_SIZE:
            if (lparam != 0) raise_float(window, 5);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            send_modifiers();
            ev::FloatWindow e{handle_of(window), 4};
            e.flag = message == WM_SETFOCUS;
            handle_window_event(e);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            raise_float(window, 5);
            return 0;
        }
        case WM_CLOSE: raise_float(window, 6); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(s.float_cursor ? s.float_cursor : LoadCursorW(nullptr, IDC_ARROW));
                return 1;
            }
            break;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            UINT dpi = dpi_for_window(window);
            double scale = (dpi > 96 ? dpi : 96) / 96.0;
            info->ptMinTrackSize.x = saturate(360 * scale);
            info->ptMinTrackSize.y = saturate(180 * scale);
            return 0;
        }
        case WM_NCCALCSIZE:
            if (wparam) return 0;
            break;
        case WM_NCHITTEST: return hit_code(window, lparam);
        case WM_NCACTIVATE: return DefWindowProcW(window, message, wparam, -1);
        case WM_KEYUP: send_modifiers(); break;
        case WM_SYSKEYUP: send_modifiers(); return 0;
        case WM_CHAR:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT: return text_input_procedure(window, message, wparam, lparam);
        case WM_SYSCHAR:
        case WM_CAPTURECHANGED: return 0;
        case WM_MOUSEMOVE:
            if (s.hovered_float != window) {
                s.hovered_float = window;
                track_leave(window);
            }
            raise_float(window, 0, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            bool released = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
            if (!released)
                SetCapture(window);
            else if ((wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
                ReleaseCapture();
            send_modifiers();
            ev::FloatWindow e{handle_of(window), 2};
            e.button = (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)   ? 0
                       : (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) ? 1
                                                                                : 2;
            e.flag = released;
            e.x = static_cast<short>(LOWORD(lparam));
            e.y = static_cast<short>(HIWORD(lparam));
            handle_window_event(e);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            send_modifiers();
            POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            ScreenToClient(window, &p);
            ev::FloatWindow e{handle_of(window), 3};
            e.delta = static_cast<short>(HIWORD(wparam)) / 120.0f;
            e.x = p.x;
            e.y = p.y;
            handle_window_event(e);
            return 0;
        }
        case WM_MOUSELEAVE:
            if (s.hovered_float == window) s.hovered_float = nullptr;
            raise_float(window, 1);
            return 0;
        case WM_DPICHANGED: {
            const RECT* r = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            raise_float(window, 5);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK alert_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (!s.alert_frame.empty() &&
                s.alert_frame.size() == static_cast<size_t>(s.alert_width) * static_cast<size_t>(s.alert_height)) {
                BITMAPINFO info{};
                info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                info.bmiHeader.biWidth = s.alert_width;
                info.bmiHeader.biHeight = -s.alert_height;
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = 32;
                info.bmiHeader.biCompression = BI_RGB;
                StretchDIBits(dc, 0, 0, s.alert_width, s.alert_height, 0, 0, s.alert_width, s.alert_height,
                              s.alert_frame.data(), &info, DIB_RGB_COLORS, SRCCOPY);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_LBUTTONUP: handle_window_event(ev::AlertClick{true}); return 0;
        case WM_RBUTTONUP: handle_window_event(ev::AlertClick{false}); return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK alert_close_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    switch (message) {
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_MOUSEMOVE:
            if (!s.alert_close_tracking) {
                s.alert_close_tracking = true;
                track_leave(window);
                handle_window_event(ev::AlertCloseHover{true});
            }
            return 0;
        case WM_MOUSELEAVE:
            s.alert_close_tracking = false;
            handle_window_event(ev::AlertCloseHover{false});
            return 0;
        case WM_LBUTTONUP: handle_window_event(ev::AlertClick{false}); return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

void notch_pointer(std::uint32_t action, std::int32_t x = 0, std::int32_t y = 0) {
    handle_window_event(ev::NotchPointer{action, x, y});
}

LRESULT CALLBACK notch_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    switch (message) {
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, s.notch_hover_clickable ? IDC_HAND : IDC_ARROW));
            return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_MOUSEMOVE:
            if (!s.notch_tracking) {
                s.notch_tracking = true;
                track_leave(window);
            }
            notch_pointer(0, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_LBUTTONUP:
            notch_pointer(2, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_RBUTTONUP: {
            POINT p{};
            GetCursorPos(&p);
            notch_pointer(3, p.x, p.y);
            return 0;
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            float notches = static_cast<short>(HIWORD(wparam)) / 120.0f;
            if (message == WM_MOUSEHWHEEL) notches = -notches;
            notch_pointer(4, std::bit_cast<std::int32_t>(notches), 0);
            return 0;
        }
        case WM_MOUSELEAVE:
            s.notch_tracking = false;
            notch_pointer(1);
            return 0;
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK halo_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK zen_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_LBUTTONUP) {
        handle_window_event(ev::ZenClick{});
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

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

LRESULT CALLBACK tray_menu_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MOUSEMOVE:
            track_leave(window);
            tray_menu_event(1, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
            return 0;
        case WM_MOUSELEAVE: tray_menu_event(2); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: tray_menu_event(3, 0, 0, 1, message == WM_LBUTTONDOWN); return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: tray_menu_event(3, 0, 0, 0, message == WM_RBUTTONDOWN); return 0;
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE) tray_menu_event(8);
            return 0;
        case WM_KEYDOWN:
            switch (wparam) {
                case VK_UP: tray_menu_event(4); return 0;
                case VK_DOWN: tray_menu_event(5); return 0;
                case VK_RETURN:
                case VK_SPACE: tray_menu_event(6); return 0;
                case VK_ESCAPE: tray_menu_event(7); return 0;
                default: break;
            }
            break;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK win32::notch_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return notch_procedure(window, message, wparam, lparam);
}

std::optional<WindowHandle> create_popup_window(PopupKind kind) {
    struct Shape {
        const wchar_t* name;
        WNDPROC procedure;
        DWORD extended;
    };
    constexpr DWORD quiet = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    static const Shape shapes[] = {
        {L"tessaloo-notch", notch_procedure, quiet},
        {L"tessaloo-halo", halo_procedure, quiet | WS_EX_TRANSPARENT},
        {L"tessaloo-zen", zen_procedure, quiet},
        {L"tessaloo-traymenu", tray_menu_procedure, WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW},
        {L"tessaloo-alert-close", alert_close_procedure, quiet},
    };
    const Shape& shape = shapes[static_cast<int>(kind)];
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = shape.procedure;
    wc.hInstance = module;
    wc.hCursor = kind == PopupKind::AlertClose ? LoadCursorW(nullptr, IDC_HAND) : nullptr;
    wc.lpszClassName = shape.name;
    RegisterClassExW(&wc);  // registered once; later calls fail harmlessly
    HWND window = CreateWindowExW(shape.extended, shape.name, shape.name, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  module, nullptr);
    if (!window) return std::nullopt;
    return handle_of(window);
}

ScreenPoint pointer_on_screen() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

namespace {

// A monitor's work area (the screen less the task bar), else the whole
// primary screen, at the given DPI (never below 96).
WorkArea work_area_of(HMONITOR monitor, UINT dpi) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    WorkArea area;
    if (monitor && GetMonitorInfoW(monitor, &info))
        area.rect = {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
                     info.rcWork.bottom - info.rcWork.top};
    else
        area.rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    area.dpi = dpi < 96 ? 96 : dpi;
    return area;
}

}  // namespace

WorkArea popup_work_area(std::optional<WindowHandle> beside) {
    HMONITOR monitor = beside ? MonitorFromWindow(hwnd_of(*beside), MONITOR_DEFAULTTONEAREST)
                            : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return work_area_of(monitor, beside ? dpi_for_window(hwnd_of(*beside)) : dpi_for_system());
}

WorkArea work_area_at(ScreenPoint point) {
    HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    return work_area_of(monitor, dpi_for_monitor(monitor));
}

void show_popup(WindowHandle window) { ShowWindow(hwnd_of(window), SW_SHOWNOACTIVATE); }

bool popup_shown(WindowHandle window) { return IsWindowVisible(hwnd_of(window)) != FALSE; }

void activate_popup(WindowHandle window) {
    HWND hwnd = hwnd_of(window);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
}

void set_notch_hover_clickable(bool clickable) {
    WindowThreadState& s = thread_state();
    const bool changed = s.notch_hover_clickable != clickable;
    s.notch_hover_clickable = clickable;
    // WM_SETCURSOR for a move comes before the move is handled: with the
    // pointer over the notch the new cursor shows now, not at the next move.
    if (changed && s.notch_tracking) SetCursor(LoadCursorW(nullptr, clickable ? IDC_HAND : IDC_ARROW));
}

std::optional<WindowHandle> create_float_window(std::int32_t x, std::int32_t y, std::int32_t width,
                                                std::int32_t height) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = float_procedure;
    wc.hInstance = module;
    wc.hIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    wc.lpszClassName = L"tessaloo-float";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"tessaloo-float", L"Tessaloo",
                                  WS_POPUP | WS_CLIPSIBLINGS | WS_THICKFRAME, x, y, width, height, nullptr, nullptr,
                                  module, nullptr);
    if (!window) return std::nullopt;
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    thread_state().floats.push_back(FloatEntry{window, {}});
    return handle_of(window);
}

void set_float_caption(WindowHandle window, std::vector<core::Rect> interactive, std::int32_t border_width,
                       std::int32_t caption_height) {
    if (FloatEntry* e = float_entry(hwnd_of(window)))
        e->areas = DragAreas{std::move(interactive), border_width, caption_height};
}

void set_float_cursor(int kind) {
    static const LPCWSTR cursors[] = {IDC_ARROW, IDC_HAND, IDC_IBEAM};
    WindowThreadState& s = thread_state();
    HCURSOR cursor = LoadCursorW(nullptr, cursors[kind >= 0 && kind <= 2 ? kind : 0]);
    if (cursor == s.float_cursor) return;
    s.float_cursor = cursor;
    POINT p{};
    GetCursorPos(&p);
    if (s.hovered_float && WindowFromPoint(p) == s.hovered_float) SetCursor(cursor);
}

void destroy_window(WindowHandle window) {
    WindowThreadState& s = thread_state();
    HWND w = hwnd_of(window);
    std::erase_if(s.floats, [w](const FloatEntry& e) { return e.window == w; });
    if (s.hovered_float == w) s.hovered_float = nullptr;
    DestroyWindow(w);
}

std::optional<AlertWindow> create_alert_window() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = alert_procedure;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
    wc.lpszClassName = L"tessaloo-alert";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"tessaloo-alert",
                                  L"tessaloo-alert", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
    if (!window) return std::nullopt;
    DWORD round = corner_round;
    DwmSetWindowAttribute(window, corner_preference_attribute, &round, sizeof round);
    thread_state().alert_window = window;
    AlertWindow alert{handle_of(window), true};
    set_alert_theme(alert, false);  // always applied: no theme was set yet
    return alert;
}

void set_alert_theme(AlertWindow& alert, bool light) {
    if (alert.light == light) return;
    alert.light = light;
    HWND window = hwnd_of(alert.window);
    BOOL dark = light ? FALSE : TRUE;
    DwmSetWindowAttribute(window, dark_mode_attribute, &dark, sizeof dark);
    COLORREF border = light ? 0x00C8C8C8 : 0x003A3A3A;
    DwmSetWindowAttribute(window, border_colour_attribute, &border, sizeof border);
    auto set_attribute =
        win32::loaded_function<SetCompositionAttribute>(L"user32.dll", "SetWindowCompositionAttribute");
    if (!set_attribute) return;
    AccentPolicy policy{acrylic_blur_behind, 0, light ? 0xB8F4F4F4u : 0xB40A0A0Au, 0};
    CompositionData data{accent_policy_attribute, &policy, sizeof policy};
    set_attribute(window, &data);
}

void set_alert_frame(std::vector<std::uint32_t> pixels, std::int32_t width, std::int32_t height) {
    WindowThreadState& s = thread_state();
    s.alert_frame = std::move(pixels);
    s.alert_width = width;
    s.alert_height = height;
}

void hide_popup(WindowHandle window) {
    ShowWindow(hwnd_of(window), SW_HIDE);
    WindowThreadState& s = thread_state();
    s.notch_tracking = false;
    s.alert_close_tracking = false;
}

void raise_popup(WindowHandle window) {
    SetWindowPos(hwnd_of(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool foreground_covers(core::Rect rect) {
    HWND front = GetForegroundWindow();
    if (!front || IsIconic(front) || !IsWindowVisible(front)) return false;
    wchar_t name[64] = {};
    int n = GetClassNameW(front, name, 64);
    std::string cls = narrow(std::wstring_view(name, n > 0 ? static_cast<size_t>(n) : 0));
    if (cls == "Shell_TrayWnd" || cls == "Shell_SecondaryTrayWnd" || cls == "Progman" || cls == "WorkerW") return false;
    RECT bounds{};
    if (DwmGetWindowAttribute(front, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds) != S_OK)
        GetWindowRect(front, &bounds);
    return bounds.left < rect.right() && rect.x < bounds.right && bounds.top < rect.bottom() && rect.y < bounds.bottom;
}

}  // namespace plat
