#pragma once
// The databases, caches, ports and mail services a project names in its
// environment templates, its own ".env", its Docker compose files and its
// Prisma schema, merged into a scan result. Files are read as text; one
// that is missing, unreadable or not UTF-8 counts as empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/result.h"

namespace scan {

// One entry per kind: a known kind gains the source (once); a new kind is
// appended.
void add_database_use(std::vector<DatabaseUse>& dbs, DatabaseKind kind, std::string_view source);
// The same for caches. A given port is taken when it comes from the
// project's ".env" (`from_env`) or the entry has none yet.
void add_cache_use(std::vector<Cache>& caches, CacheKind kind, std::optional<std::uint16_t> port, bool from_env,
                   std::string_view source);

struct CacheSetting {
    CacheKind kind = CacheKind::Redis;
    std::optional<std::uint16_t> port;
    friend bool operator==(const CacheSetting&, const CacheSetting&) = default;
};

// A "KEY=value" line that names a cache server by its URL scheme or its key.
std::optional<CacheSetting> classify_cache_setting(std::string_view line);
// The upper-case key of a line that configures a mail service.
std::optional<std::string> mail_key(std::string_view line);

// A decimal text of 0 to 65535, with at most a leading "+".
std::optional<std::uint16_t> port_from_text(std::string_view text);

// Whether a source text of a database or cache use names a manifest
// ("ioredis in apps/api/package.json").
bool names_a_manifest(std::string_view source);

// The readers; paths are relative to the project folder.
void scan_env_template(std::string_view project_folder, std::string_view path, ScanResult& result);
void scan_root_env(std::string_view project_folder, ScanResult& result);
void scan_compose_file(std::string_view project_folder, std::string_view path, ScanResult& result);
// What scan_compose_file takes from the text of the compose file at `path`.
void scan_compose_text(std::string_view path, std::string_view text, ScanResult& result);
// The database of <manifest folder>/prisma/schema.prisma's datasource.
std::optional<DatabaseKind> read_prisma_provider(std::string_view project_folder, std::string_view manifest_folder);
std::string prisma_schema_path(std::string_view manifest_folder);

// A project file's text; nothing when it is missing, unreadable, not UTF-8
// or reached through a link leading out of the project.
std::optional<std::string> read_project_text(std::string_view project_folder, std::string_view path);

// The lines of a text, split at "\n", a "\r" before it dropped.
std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace scan
