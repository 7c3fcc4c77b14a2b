#pragma once
// Package manifests of a project (package.json, pyproject.toml,
// requirements.txt, Cargo.toml, go.mod, Gemfile, composer.json,
// pubspec.yaml) read into their declared dependencies, and for the formats
// that have them the runtime versions, scripts and package-manager setting.
// The readers look only at the parts they need, line by line (JSON through
// the JSON reader), and never fail loudly: a malformed file gives what
// could be read.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dependency.h"

namespace vaults {

using NamedText = std::pair<std::string, std::string>;

struct Manifest {
    std::string path;  // relative to the project folder, '/' between folders
    std::vector<core::Dependency> dependencies;  // in file order
    std::vector<NamedText> engines;              // runtime versions asked for
    std::vector<NamedText> scripts;              // package.json only
    std::optional<std::string> package_manager;  // package.json only
    std::string ecosystem;                       // "npm", "pypi", "cargo", ...
};

// The ecosystem of a manifest file name (already ASCII lower-cased), or
// nothing when the name is not a manifest.
std::optional<std::string_view> manifest_ecosystem(std::string_view lower_name);

// Nothing when the file name is not a manifest or the file cannot be read
// as UTF-8 text (a leading byte-order mark is skipped).
std::optional<Manifest> read_manifest(const std::string& project_folder, std::string_view path);

// The readers by format, on the file's text.
Manifest parse_manifest(std::string_view path, std::string_view ecosystem, std::string_view lower_name, std::string_view text);

}  // namespace vaults
