#pragma once
// The search path that child processes get: on Windows the machine and user
// Path values of the registry, then this program's own PATH (so programs
// installed since the start are found); elsewhere this program's PATH.
// Empty and repeated entries are left out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::string refreshed_path();

// The full path of the program file `name` (a bare name, ".exe" added on
// Windows) in the first folder of this program's PATH that holds it; the
// current folder is never searched. Nothing when none does.
std::optional<std::string> find_program_on_path(std::string_view name);

// The program `name` (a bare name) in the first folder of the PATH text
// `search_path` that holds it. Windows: folders split at ';', and name.exe,
// name.cmd and name.bat tried in that order in each. Linux: folders split at
// ':', and the file must be executable. Pieces are trimmed; empty and relative
// ones are skipped. Nothing when no folder holds it.
std::optional<std::string> find_program_on_path(std::string_view search_path, std::string_view name);

// The first of python_names() that `search_path` holds, as its bare name;
// nothing when it holds none.
std::optional<std::string_view> python_on_path(std::string_view search_path);

// Joins the entries of the sources in order: each source split at the
// separator, entries trimmed of white space, empty ones dropped, and an entry
// kept only when no earlier one equals it (ASCII letters compared without case
// when fold_case is set).
std::string merge_search_paths(const std::vector<std::string>& sources, char separator, bool fold_case);

}  // namespace plat
