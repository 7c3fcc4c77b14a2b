#pragma once
// Finding a pane's program from a bare name: the folders of a search path in
// order, each tried with the name as given when it has an extension, else
// with every extension of PATHEXT in order. The current folder is never
// searched, so a program planted there cannot stand in for one on the path.

#include <optional>
#include <string>
#include <string_view>

namespace plat::win32 {

// The system folder (System32) and the Windows folder, as full paths: where
// the system's own programs are started from by name.
std::wstring system_folder();
std::wstring windows_folder();

// Used when PATHEXT is unset or empty.
inline constexpr std::wstring_view kDefaultProgramExtensions = L".COM;.EXE;.BAT;.CMD";

// Whether `program` is a bare name (no folder, drive or root part).
bool is_bare_program_name(std::wstring_view program);

// The full path of the first match of `name` on `search_path` (folders
// separated by ';', quotes around a folder removed); nothing when none.
std::optional<std::wstring> find_program(std::wstring_view name, std::wstring_view search_path,
                                         std::wstring_view extensions);

}  // namespace plat::win32
