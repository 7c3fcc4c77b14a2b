#pragma once
// The per-monitor DPI calls of Windows 10, looked up at run time: on an older
// system the program still starts and reports what it needs in its own words
// (the pseudo-console check), instead of the loader refusing it. Without
// them every window counts as 96 DPI.

#include <windows.h>

namespace plat::win32 {

// Per-monitor DPI awareness, version 2 (the manifest asks for it too).
void make_dpi_aware();
// The DPI of the window's monitor, else the system's; 96 when neither is known.
UINT dpi_for_window(HWND window);
UINT dpi_for_system();
// The monitor's effective DPI, else the system's.
UINT dpi_for_monitor(HMONITOR monitor);

}  // namespace plat::win32
