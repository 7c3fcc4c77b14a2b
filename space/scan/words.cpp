/*
 * Maps the scan's kinds to stored words and back through one table per kind, where a word's index
 * is the enumerator's value. Reading back is a linear search, and a word the table lacks gives
 * nullopt.
 */
#include "space/scan/words.h"

#include <array>
#include <cstddef>

namespace scan {

namespace {

template <class Kind, std::size_t N>
std::optional<Kind> from_word(const std::array<std::string_view, N>& words, std::string_view word, std::size_t first) {
    // Starting platforms at 1 keeps the empty word at index 0 out of reach, so an empty string
    // reads as nullopt.
    for (std::size_t i = first; i < N; ++i)
        if (words[i] == word) return static_cast<Kind>(i);
    return std::nullopt;
}

// The order has to follow the enum's: "api" at index 2 is cast straight to the Platform of value
// 2.
constexpr std::array<std::string_view, 5> platform_words{"", "web", "api", "mobile", "desktop"};
constexpr std::array<std::string_view, 4> role_words{"UI", "Auth", "Build", "ORM"};
constexpr std::array<std::string_view, 4> database_words{"postgres", "mysql", "sqlite", "mongodb"};
constexpr std::array<std::string_view, 3> cache_words{"redis", "valkey", "memcached"};

}  // namespace

// The remainder keeps the index inside the table.
std::string_view platform_word(Platform platform) { return platform_words[static_cast<std::size_t>(platform) % 5]; }
// Unknown has no word of its own.
std::optional<Platform> platform_from_word(std::string_view word) { return from_word<Platform>(platform_words, word, 1); }

std::optional<LibraryRole> library_role_from_word(std::string_view word) {
    return from_word<LibraryRole>(role_words, word, 0);
}

std::string_view database_word(DatabaseKind kind) { return database_words[static_cast<std::size_t>(kind) % 4]; }
std::optional<DatabaseKind> database_from_word(std::string_view word) {
    return from_word<DatabaseKind>(database_words, word, 0);
}

std::string_view cache_word(CacheKind kind) { return cache_words[static_cast<std::size_t>(kind) % 3]; }
std::optional<CacheKind> cache_from_word(std::string_view word) { return from_word<CacheKind>(cache_words, word, 0); }

}  // namespace scan
