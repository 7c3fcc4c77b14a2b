#pragma once
// The records of a project's .tessaloo/processes.json: its services, the
// cache servers it runs and the App Manager items added to it. One reader
// and one writer: what the writer puts out, the reader takes back as it was.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "space/services/service.h"

namespace services {

enum class CacheKind : std::uint8_t { Redis, Valkey, Memcached };

inline constexpr std::array<std::string_view, 3> kCacheWords = {"redis", "valkey", "memcached"};

// The port a cache server of this kind listens on when none is set.
std::uint16_t default_cache_port(CacheKind kind);

struct CacheEntry {
    CacheKind kind = CacheKind::Redis;
    std::optional<std::uint16_t> port;  // none: the kind's default port
    std::vector<std::string> texts;     // filled while the project is open; never stored
    bool operator==(const CacheEntry&) const = default;
};

// The kinds of App Manager item, in the order of the item list's buckets.
enum class ItemKind : std::uint8_t {
    Site, Framework, Api, Auth, Database, Caching, Storage, Mail, Network, LoadBalancing, Metrics, Seo, Library
};
inline constexpr std::array<std::string_view, 13> kItemWords = {
    "site",    "framework", "api",     "auth",           "database", "caching", "storage",
    "mail",    "network",   "load-balancing", "metrics", "seo",      "library"};

// One element of "processes" or "caches"; nothing when it does not read
// (the element is then skipped).
std::optional<ServiceRecord> process_entry_from_json(const core::Json& value);
std::optional<CacheEntry> cache_entry_from_json(const core::Json& value);

core::Json service_to_json(const ServiceRecord& record);
core::Json cache_to_json(const CacheEntry& cache);

// What the file holds. `processes` is absent when the file gave no list at
// all (missing, unreadable, not JSON); an object without the key gives an
// empty list.
struct ProcessesFile {
    std::optional<std::vector<ServiceRecord>> processes;
    std::vector<CacheEntry> caches;
    std::vector<ItemKind> items;
    // Why Postgres rows were left out: a version or database name that could
    // lead a path, a command or SQL elsewhere.
    std::vector<std::string> refused;
};

ProcessesFile processes_from_json(const core::Json& document);
// The file's whole text: the indented JSON and one line feed.
std::string processes_to_text(const std::vector<ServiceRecord>& services, const std::vector<CacheEntry>& caches,
                              const std::vector<ItemKind>& items);

// <project>/.tessaloo/processes.json
std::string processes_file_path(std::string_view project);

}  // namespace services
