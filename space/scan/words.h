#pragma once
// The words by which the scan's kinds are stored in the project's files,
// matched exactly (case included) when read back.

#include <optional>
#include <string_view>

#include "space/scan/result.h"

namespace scan {

// "web", "api", "mobile", "desktop"; empty for Unknown.
std::string_view platform_word(Platform platform);
std::optional<Platform> platform_from_word(std::string_view word);

// The role of a word library_role_word (tables.h) gives.
std::optional<LibraryRole> library_role_from_word(std::string_view word);

// "postgres", "mysql", "sqlite", "mongodb".
std::string_view database_word(DatabaseKind kind);
std::optional<DatabaseKind> database_from_word(std::string_view word);

// "redis", "valkey", "memcached".
std::string_view cache_word(CacheKind kind);
std::optional<CacheKind> cache_from_word(std::string_view word);

}  // namespace scan
