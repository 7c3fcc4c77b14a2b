#pragma once
// Internal to the Windows platform layer: registry reads.

#include <windows.h>

#include <optional>
#include <string>

namespace plat::win32 {

// A REG_SZ value as UTF-8; nothing when missing, unreadable, empty or not
// valid UTF-16.
std::optional<std::string> read_registry_string(HKEY root, const wchar_t* sub_key, const wchar_t* name);

}  // namespace plat::win32
