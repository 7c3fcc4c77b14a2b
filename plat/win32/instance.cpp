#include "plat/instance.h"

#include <windows.h>

#include "plat/win32/wide.h"

namespace plat {

namespace {

constexpr int handover_attempts = 50;
constexpr DWORD attempt_pause_ms = 100;
constexpr UINT tray_callback_message = WM_APP + 2;

std::wstring module_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Paths differing only in letter case name the same file here.
std::wstring lower_case(const std::wstring& text) {
    if (text.empty()) return text;
    int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.c_str(), static_cast<int>(text.size()),
                          nullptr, 0, nullptr, nullptr, 0);
    if (n <= 0) return text;
    std::wstring out(static_cast<size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                  nullptr, nullptr, 0);
    return out;
}

}  // namespace

std::string instance_name() { return instance_name_for(win32::narrow(lower_case(module_path()))); }

bool ensure_single_instance() {
    const std::wstring name = win32::widen(instance_name());
    // Never closed: the mutex lives as long as the process.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) return false;
    for (int attempt = 0; attempt < handover_attempts; ++attempt) {
        if (HWND tray = FindWindowW(L"tessaloo-tray", name.c_str())) {
            AllowSetForegroundWindow(ASFW_ANY);
            // What the tray icon sends for a double click: the first instance shows itself.
            PostMessageW(tray, tray_callback_message, 0, WM_LBUTTONDBLCLK);
            return true;
        }
        Sleep(attempt_pause_ms);
    }
    return false;
}

}  // namespace plat
