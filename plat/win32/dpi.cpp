#include "plat/win32/dpi.h"
#include "plat/win32/lookup.h"

namespace plat::win32 {
namespace {

using SetAwarenessFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using WindowDpiFn = UINT(WINAPI*)(HWND);
using SystemDpiFn = UINT(WINAPI*)();
using MonitorDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);  // 0: the effective DPI

struct DpiApi {
    SetAwarenessFn set_awareness = nullptr;
    WindowDpiFn window_dpi = nullptr;
    SystemDpiFn system_dpi = nullptr;
    MonitorDpiFn monitor_dpi = nullptr;
};

const DpiApi& dpi_api() {
    static const DpiApi api = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        DpiApi found;
        found.set_awareness = find_function<SetAwarenessFn>(user32, "SetProcessDpiAwarenessContext");
        found.window_dpi = find_function<WindowDpiFn>(user32, "GetDpiForWindow");
        found.system_dpi = find_function<SystemDpiFn>(user32, "GetDpiForSystem");
        // From the system folder only: a shcore.dll beside the program is not the system's.
        found.monitor_dpi = find_function<MonitorDpiFn>(
            LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "GetDpiForMonitor");
        return found;
    }();
    return api;
}

}  // namespace

void make_dpi_aware() {
    if (dpi_api().set_awareness) dpi_api().set_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

UINT dpi_for_window(HWND window) {
    UINT dpi = dpi_api().window_dpi ? dpi_api().window_dpi(window) : 0;
    return dpi ? dpi : dpi_for_system();
}

UINT dpi_for_system() {
    UINT dpi = dpi_api().system_dpi ? dpi_api().system_dpi() : 0;
    return dpi ? dpi : 96;
}

UINT dpi_for_monitor(HMONITOR monitor) {
    UINT x = 0, y = 0;
    if (monitor && dpi_api().monitor_dpi && dpi_api().monitor_dpi(monitor, 0, &x, &y) == S_OK && x) return x;
    return dpi_for_system();
}

}  // namespace plat::win32
