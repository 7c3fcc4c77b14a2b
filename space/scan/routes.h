#pragma once
// The HTTP routes a project's sources declare, found by patterns in the
// text of each file (nothing is parsed): Django URL lists, Rust attribute
// routes and router calls, the file routes of Next.js and SvelteKit, and the
// routes declared on the framework objects of Python and script files with
// the prefixes they are mounted at (approutes.h). Pure: runs on the scan
// worker over texts read before.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "space/scan/result.h"

namespace scan {

// No more routes than this are kept; no routes are taken from the files
// after the one that reaches it.
inline constexpr std::size_t kMaxRoutes = 2000;

struct RouteSource {
    std::string_view path;  // relative to the project, "/" between names
    std::string_view text;  // empty when the file could not be read
};

// The routes of `sources`, sorted by route_order, a route repeated in one
// file kept once (on its lowest line).
std::vector<Route> extract_api_routes(std::span<const RouteSource> sources);

// The quoted text at the start of `text` after white space: between a
// double quote, single quote or backtick (a raw-string "r" before a quote
// is skipped) and the next of the same quote, without escapes. Nothing when
// the text does not start with a quote or the quote is never closed.
std::optional<std::string_view> string_literal_at(std::string_view text);

// Path byte by byte, then method (GET, POST, PUT, PATCH, DELETE, HEAD,
// OPTIONS, then any other), then file, then line.
bool route_order(const Route& a, const Route& b);

}  // namespace scan
