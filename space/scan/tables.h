#pragma once
// The fixed tables by which the scan recognises what a project is built
// with from the dependencies its manifests declare: frameworks (which make
// an app), notable libraries, cache clients, database drivers and
// database-migration tools. Row order matters: where the scan takes one
// answer, the first row that applies wins.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "space/scan/result.h"

namespace scan {

// "UI", "Auth", "Build", "ORM".
std::string_view library_role_word(LibraryRole role);

// Every row names the ecosystem word of the manifests it applies to ("npm",
// "pypi", "cargo", "go", "gem", "composer", "pub") and a dependency pattern.
struct FrameworkRow {
    std::string_view ecosystem, pattern;
    std::string_view framework;  // its display name
    Platform platform;
    std::optional<std::uint16_t> port;  // the framework's default
};

struct LibraryRow {
    std::string_view ecosystem, pattern;
    LibraryRole role;
    std::string_view library;  // its display name
};

struct CacheClientRow {
    std::string_view ecosystem, pattern;
    CacheKind kind;
};

struct DatabaseDriverRow {
    std::string_view ecosystem, pattern;
    DatabaseKind kind;
};

struct EcosystemPattern {
    std::string_view ecosystem, pattern;
};

struct MigrationToolRow {
    std::string_view tool;
    std::span<const EcosystemPattern> dependencies;
    std::span<const std::string_view> folders;     // relative to a manifest's folder or the project
    std::span<const std::string_view> file_names;  // see migration_file_name_matches
};

std::span<const FrameworkRow> framework_table();
std::span<const LibraryRow> library_table();
std::span<const CacheClientRow> cache_client_table();
std::span<const DatabaseDriverRow> database_driver_table();
std::span<const MigrationToolRow> migration_tool_table();

// A pattern ending in "/" matches the names below it ("@clerk/" matches
// "@clerk/nextjs", not "@clerk"); any other pattern matches its own name
// exactly, and in "go" also the paths below it (a module's /v5 or a
// sub-package). Case counts.
bool dependency_matches(std::string_view ecosystem, std::string_view name, std::string_view pattern);

// What one declared dependency is, each answer from the first row of its
// table that applies.
struct DependencyClass {
    std::optional<LibraryRole> role;
    std::optional<Platform> platform;  // of a framework
    bool database = false;
    bool cache = false;
    friend bool operator==(const DependencyClass&, const DependencyClass&) = default;
};

DependencyClass classify_dependency(std::string_view ecosystem, std::string_view name);

// Whether a project file's lower-case name is a migration tool's file name
// or begins with it and ".": "drizzle.config" takes "drizzle.config.ts".
bool migration_file_name_matches(std::string_view lower_name, std::string_view file_name);

}  // namespace scan
