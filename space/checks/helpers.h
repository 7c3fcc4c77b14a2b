#pragma once
// Small pure routines of the API bench: method badges and indexes, route
// words and item routes, route groups, env file names, the bench's own JSON
// files, routes under a service's folder and the chunked transfer test.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "plat/listing.h"
#include "space/scan/result.h"

namespace checks {

// The editors' method table.
inline constexpr std::string_view kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"};

// The tone of a method's badge: 1 GET and HEAD, 2 POST, 3 PUT and PATCH,
// 4 DELETE, 0 anything else (the comparison is exact).
std::uint8_t method_class(std::string_view method);
// The method's index in kMethods; 0 (GET) for any other text.
std::size_t method_index(std::string_view method);

// The words of a sign-in and a sign-up route.
inline constexpr std::string_view kSignInWords[] = {"login", "signin", "sign-in", "token", "tokens", "session", "sessions"};
inline constexpr std::string_view kSignUpWords[] = {"register", "signup", "sign-up"};

// Some segment of the path, ASCII letters lowered, is one of `words`.
bool path_has_word(std::string_view path, std::span<const std::string_view> words);

// {id}, [id], :id, *rest, <int:id>: a segment that stands for a value.
bool is_path_parameter(std::string_view segment);

// The path split at every "/", empty segments kept.
std::vector<std::string_view> path_segments(std::string_view path);

// The entry's name when it is an env file: a plain file (no folder, no
// link) with a valid name that is ".env" or ".env." and more, but for the
// example and sample files.
std::optional<std::string> is_env_file(const plat::FolderEntry& entry);
// The same test of a name alone.
bool is_env_file_name(std::string_view name);

// A transfer-encoding value that holds "chunked", in any case.
bool is_chunked(std::string_view value);

}  // namespace checks
