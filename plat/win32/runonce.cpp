#include "plat/runonce.h"

#include <windows.h>

#include "plat/win32/registry.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

constexpr wchar_t runonce_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t value_name[] = L"tessaloo-pack";

}  // namespace

bool set_runonce_command(std::optional<std::string_view> command) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, runonce_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool done = true;
    if (command) {
        const std::wstring wide = win32::widen(*command);
        done = RegSetValueExW(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                              static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    } else {
        const LONG deleted = RegDeleteValueW(key, value_name);
        done = deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
    }
    RegCloseKey(key);
    return done;
}

std::optional<std::string> runonce_command() {
    return win32::read_registry_string(HKEY_CURRENT_USER, runonce_key, value_name);
}

}  // namespace plat
