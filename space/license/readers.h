#pragma once
// What the package managers have already installed for a project, read for
// each package's licence: npm's node_modules folders (their hidden lock file
// first), the answer of `cargo metadata` asked offline, and the dist-info
// folders of a Python virtual environment. Nothing is downloaded. Files are
// read through the project reader; a folder that cannot be listed gives
// nothing. Called on the licence scan's thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/json.h"

namespace license {

struct DependencyLicense {
    std::string name;
    std::string version;  // empty when the package states none
    std::string license;  // as the package states it; "Local path" for a local cargo package without one
    std::string_view ecosystem;  // "npm", "cargo" or "pypi"
    bool dev = false;            // needed only to develop or build
    bool operator==(const DependencyLicense&) const = default;
};

inline constexpr std::string_view kLocalPath = "Local path";

enum class UnreadReason : std::uint8_t {
    NotInstalled = 0,       // nothing installed where the reader looks
    OfflineReadFailed = 1,  // cargo's offline answer failed or was unusable
    NotReadYet = 2,         // an ecosystem whose licences are not read
    Damaged = 3,            // a lock file or METADATA that could not be read
};

// Why a reader read nothing, with the words for the user where there are some.
struct ReadFailure {
    UnreadReason reason = UnreadReason::NotInstalled;
    std::string detail;
    bool operator==(const ReadFailure&) const = default;
};

using ReaderResult = std::expected<std::vector<DependencyLicense>, ReadFailure>;
using NameSet = std::unordered_set<std::string>;

// The licence of a package.json-style object; empty when it states none.
std::string package_json_license(const core::Json& value);

// npm's hidden lock file: one record per usable entry of its "packages",
// skipping the project itself and workspace links.
std::optional<DependencyLicense> npm_lock_entry(std::string_view key, const core::Json& value);
std::vector<DependencyLicense> npm_lock_packages(const core::Json& packages);

// The npm reader over the manifests' folders (relative to the project).
ReaderResult read_npm(const std::string& project, const std::vector<std::string>& folders, const NameSet& dev_names);

// How cargo is asked. The limit ends a cargo that does not answer (it may be
// waiting on a lock or a network it was told not to use).
struct CargoAsk {
    std::optional<std::string> program;  // full path; else `cargo` on the search path
    std::chrono::milliseconds limit{30'000};
};
std::string cargo_silent_text(std::chrono::milliseconds limit);

// The records of `cargo metadata --format-version 1`'s answer.
ReaderResult cargo_records(std::string_view answer);
ReaderResult read_cargo(const std::string& project, const CargoAsk& ask = {});

// Lower case ASCII, "." and "_" turned into "-" one for one.
std::string normalize_dist_name(std::string_view name);

// A dist-info folder's METADATA header read into a record; nothing without
// a "Name".
std::optional<DependencyLicense> metadata_record(std::string_view text, const NameSet& dev_names);

// The Python reader over the manifests' folders' .venv and venv.
ReaderResult read_python(const std::string& project, const std::vector<std::string>& folders, const NameSet& dev_names);

}  // namespace license
