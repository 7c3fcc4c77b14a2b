#include "plat/zenpipe.h"

#include <windows.h>

#include "plat/win32/wide.h"

namespace plat {

std::string zen_pipe_name(std::string_view suffix) { return "\\\\.\\pipe\\tessaloo-zen-" + std::string(suffix); }

ZenSend zen_pipe_send(std::string_view suffix, std::string_view line) {
    HANDLE pipe = CreateFileW(win32::widen(zen_pipe_name(suffix)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_PIPE_BUSY ? ZenSend::Busy : ZenSend::NoPipe;
    DWORD written = 0;
    (void)WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(pipe);
    return ZenSend::Sent;
}

}  // namespace plat
