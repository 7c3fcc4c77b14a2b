#pragma once
// Starting a process. Under load, wine's CreateProcessW now and then fails
// with ERROR_INTERNAL_ERROR, a fault of its own that names no cause and goes
// away when asked again; the system's never gives it for a start that can
// succeed. So that failure is tried again a few times before it is reported.

#include <windows.h>

namespace plat::win32 {

inline BOOL create_process(LPCWSTR application, LPWSTR command_line, BOOL inherit_handles, DWORD flags,
                           LPVOID environment, LPCWSTR folder, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
    constexpr int kTries = 4;
    BOOL ok = FALSE;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        ok = CreateProcessW(application, command_line, nullptr, nullptr, inherit_handles, flags, environment, folder,
                            startup, info);
        if (ok || GetLastError() != ERROR_INTERNAL_ERROR) break;
        Sleep(10 << attempt);
    }
    return ok;
}

}  // namespace plat::win32
