#pragma once
// Whether the tests run under wine. A check that only wine cannot pass skips
// there, naming the gap; on Windows the same check fails.

#include <windows.h>

inline bool running_under_wine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
