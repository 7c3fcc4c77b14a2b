#pragma once
// The App Manager's items: what each Item kind is called and shows, which
// kinds a project has (from its scan, its dependencies and its services)
// or the user added, how its dependencies sort into the kinds, and the
// small texts and counts the item list draws. No drawing here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/result.h"
#include "space/services/records.h"
#include "space/services/store.h"

namespace services {

inline constexpr std::size_t kItemKinds = 13;
// The bucket of the dependencies no kind takes.
inline constexpr std::size_t kNoKindBucket = kItemKinds;

struct ItemKindInfo {
    std::string_view word;   // as processes.json's "items" keeps it
    std::string_view name;
    std::uint32_t icon = 0;  // a glyph of the icon font
    std::string_view blurb;        // the Add-an-item menu's detail
    std::string_view description;  // the kind header's tooltip
    bool plus = false;             // its header offers "+"
};

const ItemKindInfo& item_kind_info(ItemKind kind);
// What Database's "+" and its pick in the add-item menu do.
inline constexpr std::string_view kDatabasePlusTooltip =
    "Open the project's database where it has one, else add a Postgres of its own";
inline ItemKind item_kind_at(std::size_t index) { return static_cast<ItemKind>(index); }

// One declared dependency of the project, as its manifest names it.
struct PackageRef {
    std::string ecosystem;  // "npm", "pypi", "cargo", "go", "gem", ...
    std::string name;
    std::string version;   // the requirement text; may be empty
    std::string manifest;  // the manifest's path in the project
    bool operator==(const PackageRef&) const = default;
};

// The project's declared dependencies, read on a job thread.
struct PackagesRead {
    std::string project;
    std::vector<PackageRef> packages;
};
// Walks the project's manifests; never fails (what cannot be read is left out).
PackagesRead read_packages(const std::string& project);

enum class DependencyTable : std::uint8_t { Framework, HostedBackEnd, Storage, Mail, Network, Metrics, Seo, Library };

// A package ending in "/" is a scope (it takes the names below it, never
// itself); in "go" a module path also takes the paths below it; otherwise
// the names are equal. The ecosystems are always equal.
bool dependency_in_table(DependencyTable table, std::string_view ecosystem, std::string_view package);

// The kinds one dependency belongs to, sorted; empty when none takes it.
std::vector<ItemKind> dependency_kinds(std::string_view ecosystem, std::string_view name);

// 14 buckets: one per Item kind, then kNoKindBucket. Each holds indexes
// into `dependencies`, in dependency order.
using ItemBuckets = std::array<std::vector<std::size_t>, kItemKinds + 1>;
ItemBuckets group_dependencies_by_item(std::span<const PackageRef> dependencies);

using ItemFlags = std::array<bool, kItemKinds>;

// Which kinds the project has. Without a dependency list every bucket
// counts as empty; without a scan only the store speaks.
ItemFlags item_presence(const ServicesStore& store, const scan::ScanResult* scan,
                        std::span<const scan::PlatformChoice> platforms, const ItemBuckets* buckets);

// Whether any row of the store stands for a Postgres: the program's own,
// one being set up, or the user's own.
bool has_postgres_service(const ServicesStore& store);
// The name a database kind is shown by ("Postgres", "MySQL", ...).
std::string_view database_name(scan::DatabaseKind kind);

// The scan's database uses the list shows: those named outside a manifest,
// less the Postgres ones while a service stands for Postgres.
std::vector<const scan::DatabaseUse*> listed_database_uses(const scan::ScanResult& scan, const ServicesStore& store);
// The scan's cache uses named outside a manifest.
std::vector<const scan::Cache*> listed_cache_uses(const scan::ScanResult& scan);

// The number beside a kind, one for each row the kind lists: services
// without Postgres for App, those with one plus the listed database uses for
// Database, the cache servers added plus the listed cache uses for Caching,
// 0 for the others.
std::size_t item_count(ItemKind kind, const ServicesStore& store, const scan::ScanResult* scan);

// Adds the kind to the store's items once; false when it was there.
bool add_item_kind(ServicesStore& store, ItemKind kind);
// Adds a cache server the program runs; Redis or Valkey.
// The first port from the kind's default up that no listed cache server
// uses (one without a port uses its kind's default); the default itself
// when every port up to 65535 is taken.
std::uint16_t free_cache_port(const std::vector<CacheEntry>& caches, CacheKind kind);
// Lists a cache server of the kind on a free port.
void add_cache_server(ServicesStore& store, CacheKind kind);

// "Redis", "Valkey", "Memcached".
std::string_view cache_display_name(scan::CacheKind kind);
std::string_view cache_display_name(CacheKind kind);
std::uint16_t default_cache_port(scan::CacheKind kind);
// "{name} on port {port}. tessaloo can't browse Memcached"
std::string cache_row_tooltip(const scan::Cache& cache);
// Up to three names joined by ", "; more end in " and N more".
std::string short_name_list(std::span<const std::string> names);

// "{running} of {total} running" ("{running} running" when narrow), "All
// stopped", or "None set up"; `running` tells which look the header takes.
struct RunSummary {
    std::string text;
    bool running = false;
    std::size_t failed = 0;  // services that exited with an error
};
RunSummary run_summary(const ServicesStore& store, bool narrow);

// The notice "+" gives on a kind that is not built yet: its title's name
// and its text; none for the kinds that do something else.
struct NotBuiltNotice {
    std::string_view name;
    std::string_view text;
};
std::optional<NotBuiltNotice> not_built_notice(ItemKind kind);

// The Add-an-item menu's keys: the selection after Up, Down, Left or Right
// among `count` entries standing in two columns.
enum class MenuKey : std::uint8_t { Up, Down, Left, Right };
std::size_t menu_step(std::size_t selection, std::size_t count, MenuKey key);

// "1 package" or "{n} packages", the count with thousands commas.
std::string package_count_text(std::size_t count);
// A count with a comma every three digits.
std::string thousands(std::uint64_t n);

}  // namespace services
