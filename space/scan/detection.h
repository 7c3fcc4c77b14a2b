#pragma once
// Which language runtime and package manager an app of the project uses,
// the versions of them it asks for, and the labels the project page shows,
// worked out from the app's manifest and the version and lock files beside
// it or at the top of the project. Nothing is run: only small files are
// read, and lock files are only looked for.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/tool.h"
#include "space/vaults/manifest.h"

namespace scan {

struct RuntimeDetection {
    std::vector<ToolRequirement> wants;  // the runtime's first, then the manager's
    std::optional<std::string> runtime;  // "Node", "Python 3.12", ...
    std::optional<std::string> pm;       // "uv", "pnpm 9", "Cargo", ...
    friend bool operator==(const RuntimeDetection&, const RuntimeDetection&) = default;
};

// Files that are missing or cannot be read count as absent.
RuntimeDetection detect_runtime(std::string_view project_folder, const vaults::Manifest& manifest);

// The first line of the file that, trimmed, is neither empty nor a "#"
// comment, trimmed; nothing when the file is missing, unreadable, not UTF-8
// or holds no such line.
std::optional<std::string> read_version_file(std::string_view folder, std::string_view file_name);

struct RustToolchain {
    std::string channel;
    std::string file;  // "rust-toolchain.toml" or "rust-toolchain"
    friend bool operator==(const RustToolchain&, const RustToolchain&) = default;
};

// The channel of the folder's rust-toolchain.toml; only when that file
// cannot be read, the plain rust-toolchain file's first line.
std::optional<RustToolchain> read_rust_toolchain(std::string_view folder);

// "name version", or the name alone for an empty version.
std::string label_with_version(std::string_view name, std::string_view version);

// The first run of digits and dots in `text`, cut to its first `parts`
// dot-separated parts: ("^15.2.0", 1) gives "15", (">=3.10.2", 2) "3.10",
// and a text without a digit "".
std::string version_prefix(std::string_view text, std::size_t parts);

}  // namespace scan
