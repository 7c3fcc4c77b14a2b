#pragma once
// Package manifests of a project (package.json, pyproject.toml,
// requirements.txt, Cargo.toml, go.mod, Gemfile, composer.json,
// pubspec.yaml) read into their declared dependencies, and for the formats
// that have them the runtime versions, scripts and package-manager setting.
// The readers look only at the parts they need, line by line (JSON through
// the JSON reader), and never fail loudly: a malformed file gives what
// could be read. The one reader of a package.json's scripts: the scan and
// service detection both take them from here.

#include <array>
#include <cstddef>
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

// A manifest larger than this is no manifest a developer wrote.
inline constexpr std::size_t kMaxManifestBytes = 4 * 1024 * 1024;

// Nothing when the file name is not a manifest or the file cannot be read
// as UTF-8 text (a leading byte-order mark is skipped). It is read through
// the project reader: a link that leads out of `project_folder`, what is not
// a regular file and a file larger than `max_bytes` are not read.
std::optional<Manifest> read_manifest(const std::string& project_folder, std::string_view path,
                                      std::size_t max_bytes = kMaxManifestBytes);

// The readers by format, on the file's text.
Manifest parse_manifest(std::string_view path, std::string_view ecosystem, std::string_view lower_name, std::string_view text);

// The package.json scripts that run a folder while it is developed, in the
// order they are preferred.
inline constexpr std::array<std::string_view, 3> kRunScripts{"dev", "start", "serve"};

// The command of the manifest's script of that name, or nothing.
const std::string* script_command(const Manifest& manifest, std::string_view name);

// The first of kRunScripts the manifest has: the script that runs its folder.
std::optional<std::string_view> run_script(const Manifest& manifest);

}  // namespace vaults
