#include "plat/elevate.h"

#include <windows.h>
#include <shellapi.h>

#include "plat/win32/wide.h"

namespace plat {

ElevatedRun run_elevated(std::string_view program, std::string_view arguments) {
    const std::wstring file = win32::widen(program);
    const std::wstring parameters = win32::widen(arguments);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) return {false, static_cast<std::uint32_t>(GetLastError())};
    if (!info.hProcess) return {false, 0};
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return {true, static_cast<std::uint32_t>(code)};
}

FirmwareCapability firmware_capability() {
    FirmwareCapability capability;
    FIRMWARE_TYPE type = FirmwareTypeUnknown;
    // Looked up when needed: a kernel32 without it (before Windows 8, under
    // wine) would otherwise end the program; its firmware counts as unknown.
    using GetFirmwareTypeFn = BOOL(WINAPI*)(PFIRMWARE_TYPE);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto get_type =
        kernel ? reinterpret_cast<GetFirmwareTypeFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetFirmwareType")))
               : nullptr;
    capability.uefi = get_type && get_type(&type) && type == FirmwareTypeUefi;
    std::uint64_t value = 0;
    const DWORD got = GetFirmwareEnvironmentVariableW(L"OsIndicationsSupported",
                                                      L"{8BE4DF61-93CA-11D2-AA0D-00E098032B8C}", &value, sizeof value);
    capability.read_ok = got == sizeof value;
    capability.supported = capability.read_ok ? value : 0;
    return capability;
}

}  // namespace plat
