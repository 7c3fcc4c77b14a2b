/*
 * Switches the program's start at sign-in through a value under the current user's Run key.
 * Whether that value exists is the whole state; the path in it is not compared.
 */
#include "plat/autostart.h"

#include <windows.h>

#include "plat/paths.h"
#include "plat/win32/registry.h"
#include "plat/win32/wide.h"

namespace plat {

namespace {

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Reading, writing and deleting share this name; a changed one would no longer find entries
// already stored.
constexpr wchar_t value_name[] = L"tessaloo zen";

}  // namespace

bool autostart_enabled() { return win32::read_registry_string(HKEY_CURRENT_USER, run_key, value_name).has_value(); }

void set_autostart(bool on) {
    if (!on) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, value_name);
        return;
    }
    // The quotes keep a path with spaces in one piece.
    std::wstring command = L"\"" + win32::widen(program_path()) + L"\"";
    // The size is in bytes and includes the ending zero.
    RegSetKeyValueW(HKEY_CURRENT_USER, run_key, value_name, REG_SZ, command.c_str(),
                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

std::string_view autostart_title() { return "Start with Windows"; }

std::string_view autostart_hint() { return "Open Tessaloo when you sign in to Windows."; }

}  // namespace plat
