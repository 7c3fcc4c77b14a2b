#pragma once
// What a project scan found and the project's file index: the records the
// project brief, the scan cache and the views read.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scan {

enum class Platform : std::uint8_t { Unknown, Web, Api, Mobile, Desktop };
enum class DatabaseKind : std::uint8_t { Postgres = 0, MySql = 1, Sqlite = 2, MongoDb = 3 };
enum class CacheKind : std::uint8_t { Redis = 0, Valkey = 1, Memcached = 2 };

struct App {
    std::string dir;  // relative to the project; empty for its root
    std::optional<std::string> framework;
    std::string version;  // of the framework; may be empty
    std::optional<std::string> runtime;
    std::optional<std::string> pm;  // the package manager
    Platform platform = Platform::Unknown;
    friend bool operator==(const App&, const App&) = default;
};

// The user's own choice of an app's platform.
struct PlatformChoice {
    std::string dir;
    Platform platform = Platform::Unknown;
    friend bool operator==(const PlatformChoice&, const PlatformChoice&) = default;
};

struct Cache {
    CacheKind kind = CacheKind::Redis;
    std::optional<std::uint16_t> port;
    friend bool operator==(const Cache&, const Cache&) = default;
};

struct PortUse {
    std::uint16_t port = 0;
    std::string who;  // what uses it
    std::string at;   // where it is set
    friend bool operator==(const PortUse&, const PortUse&) = default;
};

struct Route {
    std::string method, path, file;
    std::uint64_t line = 0;
    friend bool operator==(const Route&, const Route&) = default;
};

struct ScanResult {
    std::vector<App> apps;
    std::vector<PlatformChoice> platforms;
    std::vector<DatabaseKind> dbs;
    std::vector<Cache> caches;
    std::vector<PortUse> ports;
    std::vector<std::string> migrations;  // tool names
    std::optional<std::vector<Route>> routes;  // none: routes were not scanned
    bool from_cache = false;  // read back from scan.json rather than scanned now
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
