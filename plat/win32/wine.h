#pragma once
// Whether the program runs under wine. Its console host differs from the
// system's in ways the program works round where it meets them (the
// pseudo-console's flags and input, the shell's prompt marks).

#include <windows.h>

namespace plat::win32 {

inline bool under_wine() {
    static const bool on_wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return on_wine;
}

}  // namespace plat::win32
