#pragma once
// The lock files of the package managers: which file a manager keeps its
// locked versions in, which Node manager a folder's lock file names, and
// whether a manifest's lock file lies in its folder or one above.

#include <optional>
#include <string>
#include <string_view>

namespace scan {

// "uv" gives "uv.lock", "bun" "bun.lock", "npm" "package-lock.json", "pnpm"
// "pnpm-lock.yaml", "yarn" "yarn.lock", "Poetry" "poetry.lock", "Pipenv"
// "Pipfile"; any other name (matched exactly, case included) gives
// "requirements.txt".
std::string_view lock_file_for(std::string_view manager);

// The Node package manager whose lock file the folder (UTF-8) holds: the
// first of pnpm-lock.yaml, yarn.lock, bun.lockb, bun.lock and
// package-lock.json that is there, whatever kind of entry it is.
std::optional<std::string> manager_from_lock_files(std::string_view folder);

// Whether the folder (UTF-8) holds an entry of that name whose own
// attributes can be read, whatever kind of entry it is.
bool entry_exists(std::string_view folder, std::string_view file_name);

}  // namespace scan
