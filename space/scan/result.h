#pragma once
// What a project scan found and the project's file index: the records the
// project brief, the scan cache and the views read.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "space/scan/tool.h"

namespace scan {

// Unknown stands for an app whose kind the scan could not tell.
enum class Platform : std::uint8_t { Unknown, Web, Api, Mobile, Desktop };
enum class DatabaseKind : std::uint8_t { Postgres = 0, MySql = 1, Sqlite = 2, MongoDb = 3 };
enum class CacheKind : std::uint8_t { Redis = 0, Valkey = 1, Memcached = 2 };
enum class LibraryRole : std::uint8_t { Ui = 0, Auth = 1, Build = 2, Orm = 3 };

struct LibraryUse {
    std::string name;
    std::string version;  // may be empty
    LibraryRole role = LibraryRole::Ui;
    friend bool operator==(const LibraryUse&, const LibraryUse&) = default;
};

// Why an app's dependencies look uninstalled and the fixed command that
// installs them, run in `dir` (relative to the project; empty for its root).
struct InstallHint {
    std::string why;
    std::string cmd;
    std::string dir;
    friend bool operator==(const InstallHint&, const InstallHint&) = default;
};

struct App {
    std::string dir;  // relative to the project; empty for its root
    std::optional<std::string> framework;
    std::string version;  // of the framework; may be empty
    std::optional<std::string> runtime;
    std::optional<std::string> pm;  // the package manager
    Platform platform = Platform::Unknown;
    std::vector<LibraryUse> libs{};
    std::vector<ToolRequirement> wants{};  // runtime and manager versions asked for
    std::optional<InstallHint> install{};  // present while its dependencies are not installed
    friend bool operator==(const App&, const App&) = default;
};

// The user's own choice of an app's platform; an empty `dir` covers the
// whole project.
struct PlatformChoice {
    std::string dir;
    Platform platform = Platform::Unknown;
    friend bool operator==(const PlatformChoice&, const PlatformChoice&) = default;
};

struct DatabaseUse {
    DatabaseKind kind = DatabaseKind::Postgres;
    std::vector<std::string> from;  // the texts that named it
    friend bool operator==(const DatabaseUse&, const DatabaseUse&) = default;
};

struct Cache {
    CacheKind kind = CacheKind::Redis;
    std::optional<std::uint16_t> port;
    std::vector<std::string> from{};  // the texts that named it
    friend bool operator==(const Cache&, const Cache&) = default;
};

struct PortUse {
    std::uint16_t port = 0;
    std::string who;  // what uses it
    std::string at;   // where it is set
    bool is_default = false;  // the framework's own port, not set by the project
    friend bool operator==(const PortUse&, const PortUse&) = default;
};

// A declared dependency that is not installed.
struct MissingDependency {
    std::string ecosystem;  // "npm" or "pypi"
    std::string name;       // as declared
    friend bool operator==(const MissingDependency&, const MissingDependency&) = default;
};

struct Route {
    std::string method, path, file;
    std::uint64_t line = 0;
    friend bool operator==(const Route&, const Route&) = default;
};

struct ScanResult {
    std::vector<App> apps;
    std::vector<PlatformChoice> platforms;
    std::vector<DatabaseUse> dbs;
    std::vector<Cache> caches;
    std::vector<PortUse> ports;
    std::vector<std::string> migrations;  // tool names
    std::optional<std::vector<Route>> routes;  // none: routes were not scanned
    bool from_cache = false;  // read back from scan.json rather than scanned now
    std::vector<MissingDependency> absent{};
    std::vector<std::string> mail{};  // where a mail service is configured
    friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

struct FileIndex {
    bool ready = false;
    std::uint64_t file_count = 0;
    std::uint64_t folder_count = 0;
    // (name, bytes), largest first, ties by name.
    std::vector<std::pair<std::string, std::uint64_t>> languages;
    std::vector<std::string> files;  // relative, "/" between names
};

}  // namespace scan
