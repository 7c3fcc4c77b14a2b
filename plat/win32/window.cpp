#include "plat/window.h"

#include <windows.h>
#include <dwmapi.h>
#include <imm.h>
#include <shellapi.h>

#include <cmath>
#include <limits>

#include "core/fatal.h"
#include "core/placement.h"
#include "plat/events.h"
#include "plat/tray.h"
#include "plat/win32/dpi.h"
#include "plat/win32/wide.h"
#include "plat/win32/window_state.h"

namespace plat {

namespace win32 {

namespace {

// Values of the newer DWM and shell headers, which mingw's may lack.
constexpr DWORD corner_preference_attribute = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD dark_mode_attribute = 20;          // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD border_colour_attribute = 34;      // DWMWA_BORDER_COLOR
constexpr DWORD corner_round = 2;                  // DWMWCP_ROUND
constexpr DWORD corner_square = 1;                 // DWMWCP_DONOTROUND
constexpr UINT get_autohide_bar_ex = 0x0b;         // ABM_GETAUTOHIDEBAREX
constexpr LPARAM show_composition_window = static_cast<LPARAM>(0x80000000u);  // ISC_SHOWUICOMPOSITIONWINDOW

void set_corners(HWND window, DWORD preference) {
    DwmSetWindowAttribute(window, corner_preference_attribute, &preference, sizeof preference);
}

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The work area of the monitor that holds most of the rectangle (the nearest
// one when none does); empty when there is no monitor information.
core::Rect work_area_near(core::Rect area) {
    RECT r{area.x, area.y, area.x + area.w, area.y + area.h};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return {};
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
            info.rcWork.bottom - info.rcWork.top};
}

std::string ime_string(HWND window, DWORD which) {
    HIMC context = ImmGetContext(window);
    if (!context) return {};
    LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
    std::wstring text;
    if (bytes > 0) {
        text.assign(static_cast<size_t>(bytes) / 2, L'\0');
        ImmGetCompositionStringW(context, which, text.data(), static_cast<DWORD>(bytes));
    }
    ImmReleaseContext(window, context);
    return narrow(text);  // unpaired surrogates become U+FFFD
}

LRESULT CALLBACK main_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    switch (message) {
        case WM_SIZE:
            if (lparam != 0 && wparam != SIZE_MINIMIZED) handle_window_event(ev::Resized{});
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            send_modifiers();
            handle_window_event(ev::Focus{message == WM_SETFOCUS});
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            handle_window_event(ev::RedrawRequested{});
            return 0;
        }
        case WM_CLOSE: handle_window_event(ev::CloseRequested{}); return 0;
        case WM_QUERYENDSESSION: return 1;
        case WM_ENDSESSION:
            if (wparam) {
                handle_window_event(ev::SessionEnding{});
                remove_tray_icon();
            }
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                SetCursor(s.main_cursor);
                return 1;
            }
            break;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            UINT dpi = dpi_for_window(window);
            double scale = (dpi > 96 ? dpi : 96) / 96.0;
            info->ptMinTrackSize.x = saturate(s.min_width * scale);
            info->ptMinTrackSize.y = saturate(s.min_height * scale);
            return 0;
        }
        case WM_NCCALCSIZE:
            if (!wparam) break;
            if (IsZoomed(window) && !s.full_screen) {
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                if (HMONITOR monitor = MonitorFromRect(&params->rgrc[0], MONITOR_DEFAULTTONULL)) {
                    MONITORINFO info{};
                    info.cbSize = sizeof info;
                    if (GetMonitorInfoW(monitor, &info)) params->rgrc[0] = exclude_autohide_taskbars(info.rcWork);
                }
            }
            return 0;  // the whole window is client area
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
            if (!s.main_tracking) {
                // Asks for the WM_MOUSELEAVE that says the pointer has gone.
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof track;
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = window;
                s.main_tracking = TrackMouseEvent(&track) != FALSE;
            }
            handle_window_event(ev::PointerMoved{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
            return 0;
        case WM_MOUSELEAVE:
            s.main_tracking = false;
            handle_window_event(ev::PointerLeft{});
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            SetCapture(window);
            handle_window_event(
                ev::MouseButton{static_cast<std::uint8_t>(message == WM_LBUTTONDOWN ? 0 : message == WM_RBUTTONDOWN ? 1 : 2),
                                false});
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if ((wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) ReleaseCapture();
            handle_window_event(
                ev::MouseButton{static_cast<std::uint8_t>(message == WM_LBUTTONUP ? 0 : message == WM_RBUTTONUP ? 1 : 2), true});
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            bool alt = key_down(VK_MENU) || (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
            handle_window_event(ev::Modifiers{key_down(VK_SHIFT), key_down(VK_CONTROL), alt});
            float notches = static_cast<short>(HIWORD(wparam)) / 120.0f;
            handle_window_event(message == WM_MOUSEHWHEEL ? ev::Wheel{notches, 0} : ev::Wheel{0, notches});
            return 0;
        }
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            // A restored window scaled up for the new monitor may not fit on it.
            core::Rect placed{suggested->left, suggested->top, suggested->right - suggested->left,
                              suggested->bottom - suggested->top};
            if (!IsZoomed(window) && !s.full_screen) placed = core::fit_to_work_area(placed, work_area_near(placed));
            SetWindowPos(window, nullptr, placed.x, placed.y, placed.w, placed.h, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case wake_message:
            if (s.wake_flag) s.wake_flag->store(false);
            handle_window_event(ev::Wake{});
            return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

WindowThreadState& thread_state() {
    thread_local WindowThreadState state;
    return state;
}

std::int32_t saturate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void send_modifiers() { handle_window_event(ev::Modifiers{key_down(VK_SHIFT), key_down(VK_CONTROL), key_down(VK_MENU)}); }

LRESULT text_input_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowThreadState& s = thread_state();
    switch (message) {
        case WM_CHAR: {
            std::optional<std::string> text = s.pairer.feed(static_cast<char16_t>(wparam));
            if (text && !has_control_character(*text)) handle_window_event(ev::Input{*text});
            return 0;
        }
        case WM_IME_STARTCOMPOSITION: return 0;
        case WM_IME_ENDCOMPOSITION: handle_window_event(ev::Preedit{}); return 0;
        case WM_IME_COMPOSITION:
            if (lparam & GCS_RESULTSTR) {
                std::string result = without_control_characters(ime_string(window, GCS_RESULTSTR));
                if (!result.empty()) handle_window_event(ev::Input{result});
                handle_window_event(ev::Preedit{(lparam & GCS_COMPSTR) ? ime_string(window, GCS_COMPSTR) : std::string()});
            } else if (lparam & GCS_COMPSTR) {
                handle_window_event(ev::Preedit{ime_string(window, GCS_COMPSTR)});
            }
            return 0;
        case WM_IME_SETCONTEXT:
            // The application draws the composition itself.
            return DefWindowProcW(window, message, wparam, lparam & ~show_composition_window);
        default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

RECT exclude_autohide_taskbars(RECT rect) {
    const UINT edges[] = {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM};
    for (UINT edge : edges) {
        APPBARDATA data{};
        data.cbSize = sizeof data;
        data.uEdge = edge;
        data.rc = rect;
        if (!SHAppBarMessage(get_autohide_bar_ex, &data)) continue;
        // One pixel left free lets the user still reveal the hidden taskbar.
        if (edge == ABE_LEFT) rect.left += 1;
        if (edge == ABE_TOP) rect.top += 1;
        if (edge == ABE_RIGHT) rect.right -= 1;
        if (edge == ABE_BOTTOM) rect.bottom -= 1;
    }
    return rect;
}

}  // namespace win32

using namespace win32;

MainWindow create_main_window(std::string_view title, float width, float height, float min_width,
                              float min_height, bool show) {
    make_dpi_aware();
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = main_procedure;
    wc.hInstance = module;
    wc.hIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    int small = GetSystemMetrics(SM_CXSMICON);
    wc.hIconSm = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, small, small, 0));
    wc.lpszClassName = L"tessaloo";
    RegisterClassExW(&wc);  // a failure shows in the creation below

    WindowThreadState& s = thread_state();
    s.min_width = min_width;
    s.min_height = min_height;
    s.main_cursor = LoadCursorW(nullptr, IDC_ARROW);

    double scale = dpi_for_system() / 96.0;
    HWND window = CreateWindowExW(0, L"tessaloo", widen(title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS,
                                  CW_USEDEFAULT, CW_USEDEFAULT, saturate(width * scale), saturate(height * scale),
                                  nullptr, nullptr, module, nullptr);
    if (!window) core::fatal("cannot create the window");
    set_corners(window, corner_round);
    scale = dpi_for_window(window) / 96.0;
    // The size at the window's own DPI, kept inside its monitor's work area:
    // at a high DPI a small screen cannot hold it whole.
    RECT placed{};
    GetWindowRect(window, &placed);
    core::Rect wanted{placed.left, placed.top, saturate(width * scale), saturate(height * scale)};
    core::Rect fitted = core::fit_to_work_area(wanted, work_area_near(wanted));
    // The frame change makes WM_NCCALCSIZE take the system frame away.
    SetWindowPos(window, nullptr, fitted.x, fitted.y, fitted.w, fitted.h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (show) ShowWindow(window, SW_SHOW);
    s.main_window = window;
    s.wake_flag = std::make_shared<std::atomic<bool>>(false);
    return MainWindow{handle_of(window), s.wake_flag};
}

ClientSize client_size(WindowHandle window) {
    RECT r{};
    GetClientRect(hwnd_of(window), &r);
    return {r.right - r.left < 0 ? 0 : r.right - r.left, r.bottom - r.top < 0 ? 0 : r.bottom - r.top};
}

std::uint32_t window_dpi(WindowHandle window) {
    return dpi_for_window(hwnd_of(window));
}

void set_cursor(WindowHandle, int kind) {
    static const LPCWSTR cursors[cursor_kind_count] = {IDC_ARROW,    IDC_HAND,     IDC_IBEAM,
                                                       IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZENWSE,
                                                       IDC_SIZENESW, IDC_SIZEALL,  IDC_NO};
    HCURSOR cursor = LoadCursorW(nullptr, cursors[kind >= 0 && kind < cursor_kind_count ? kind : 0]);
    if (!cursor) return;
    thread_state().main_cursor = cursor;
    SetCursor(cursor);
}

namespace {

void post_nc_press(HWND window, WPARAM hit) {
    POINT p{};
    GetCursorPos(&p);
    ReleaseCapture();
    PostMessageW(window, WM_NCLBUTTONDOWN, hit, MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)));
}

}  // namespace

void begin_window_drag(WindowHandle window) { post_nc_press(hwnd_of(window), HTCAPTION); }

void begin_resize_drag(WindowHandle window, int edge) {
    static const WPARAM codes[] = {HTTOP,      HTBOTTOM,  HTRIGHT,       HTLEFT,
                                   HTTOPRIGHT, HTTOPLEFT, HTBOTTOMRIGHT, HTBOTTOMLEFT};
    if (edge < 0 || edge > 7) return;
    post_nc_press(hwnd_of(window), codes[edge]);
}

// The application starts moves and resizes itself (begin_window_drag), so
// the areas are not needed here.
void set_drag_areas(WindowHandle, DragAreas) {}

void set_frame_colours(WindowHandle handle, bool dark, std::uint32_t border) {
    HWND window = hwnd_of(handle);
    BOOL dark_mode = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, dark_mode_attribute, &dark_mode, sizeof dark_mode);
    // COLORREF holds red in the low byte.
    COLORREF colour = ((border >> 16) & 0xFF) | (border & 0xFF00) | ((border & 0xFF) << 16);
    DwmSetWindowAttribute(window, border_colour_attribute, &colour, sizeof colour);
}

void place_ime(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t height) {
    HWND w = hwnd_of(window);
    HIMC context = ImmGetContext(w);
    if (!context) return;
    COMPOSITIONFORM composition{};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = {x, y};
    composition.rcArea = {x, y, x + 1, y + height};
    ImmSetCompositionWindow(context, &composition);
    CANDIDATEFORM candidate{};
    candidate.dwIndex = 0;
    candidate.dwStyle = CFS_EXCLUDE;
    candidate.ptCurrentPos = {x, y + height};
    candidate.rcArea = {x, y, x + 1, y + height};
    ImmSetCandidateWindow(context, &candidate);
    ImmReleaseContext(w, context);
}

bool is_full_screen() { return thread_state().full_screen.has_value(); }

void set_full_screen(WindowHandle handle, bool on) {
    WindowThreadState& s = thread_state();
    HWND window = hwnd_of(handle);
    if (on && !s.full_screen) {
        FullScreenSaved saved;
        saved.placement.length = sizeof saved.placement;
        GetWindowPlacement(window, &saved.placement);
        saved.style = GetWindowLongPtrW(window, GWL_STYLE);
        s.full_screen = saved;
        set_corners(window, corner_square);
        SetWindowLongPtrW(window, GWL_STYLE, saved.style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME));
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
        RECT r = exclude_autohide_taskbars(info.rcMonitor);
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_FRAMECHANGED);
    } else if (!on && s.full_screen) {
        FullScreenSaved saved = *s.full_screen;
        s.full_screen.reset();
        set_corners(window, corner_round);
        SetWindowLongPtrW(window, GWL_STYLE, saved.style);
        SetWindowPlacement(window, &saved.placement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

void show_window(WindowHandle handle) {
    HWND window = hwnd_of(handle);
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

void hide_window(WindowHandle handle) { ShowWindow(hwnd_of(handle), SW_HIDE); }

void minimize_window(WindowHandle handle) { ShowWindow(hwnd_of(handle), SW_MINIMIZE); }

bool is_maximized(WindowHandle handle) { return IsZoomed(hwnd_of(handle)) != FALSE; }

void set_maximized(WindowHandle handle, bool on) { ShowWindow(hwnd_of(handle), on ? SW_MAXIMIZE : SW_RESTORE); }

void place_window(WindowHandle handle, core::Rect rect) {
    HWND window = hwnd_of(handle);
    if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, nullptr, rect.x, rect.y, rect.w, rect.h, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
}

core::Rect window_rect(WindowHandle handle) {
    RECT r{};
    if (!GetWindowRect(hwnd_of(handle), &r)) return {};
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool ask_yes_no(std::string_view caption, std::string_view text) {
    return MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST) == IDYES;
}

namespace {

// The two labels of the next message box, put on its OK and Cancel buttons
// as it appears.
thread_local std::wstring choice_labels[2];

LRESULT CALLBACK label_choice_buttons(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wparam);
        SetDlgItemTextW(box, IDOK, choice_labels[0].c_str());
        SetDlgItemTextW(box, IDCANCEL, choice_labels[1].c_str());
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

bool ask_choice(std::string_view caption, std::string_view text, std::string_view accept, std::string_view cancel) {
    choice_labels[0] = widen(accept);
    choice_labels[1] = widen(cancel);
    HHOOK hook = SetWindowsHookExW(WH_CBT, label_choice_buttons, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(),
                                   MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
    if (hook) UnhookWindowsHookEx(hook);
    return answer == IDOK;
}

bool system_uses_light_theme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                  L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value != 0;
}

namespace {

void CALLBACK foreground_callback(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG, DWORD, DWORD) {
    if (object != OBJID_WINDOW) return;
    if (event == EVENT_SYSTEM_FOREGROUND || event == EVENT_SYSTEM_MOVESIZEEND || event == EVENT_SYSTEM_MINIMIZESTART ||
        event == EVENT_SYSTEM_MINIMIZEEND)
        handle_window_event(ev::ForegroundChanged{});
}

}  // namespace

void watch_foreground_changes() {
    thread_local bool watching = false;
    if (watching) return;
    watching = true;
    SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND, nullptr, foreground_callback, 0, 0,
                    WINEVENT_OUTOFCONTEXT);
}

}  // namespace plat
