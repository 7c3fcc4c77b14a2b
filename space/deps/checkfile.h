#pragma once
// The last dependency check of a project, kept in its `.tessaloo` folder so
// that the report survives a restart without asking the registries again.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "space/deps/check.h"

namespace deps {

std::string deps_check_path(std::string_view project);

// The indented JSON text of a check: "time", "failed", "osv", "found".
std::string dependency_check_text(const DepsCheck& check);

// Written atomically; a file that is there but cannot be read is left as
// it is (the error says so), never written over.
std::expected<void, std::string> save_dependency_check(const DepsCheck& check, std::string_view project);

// The check a saved text holds; nothing when it is damaged or incomplete
// (not JSON, no "found" array, "time" not a plain unsigned integer).
std::optional<DepsCheck> parse_dependency_check(std::string_view text);
std::optional<DepsCheck> load_dependency_check(std::string_view project);

}  // namespace deps
