/*
 * Decides which endpoint a request belongs to by walking the route and the request path side by
 * side, piece by piece, with the Express matcher taking over for routes in its fuller syntax.
 * Searches by URL first cut the URL down to its path, then try the endpoints in order. Grouping
 * and ordering read the same pieces, so repeated or trailing slashes make no difference to them.
 * Nothing here keeps state between calls.
 */
#include "space/checks/paths.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "space/checks/helpers.h"
#include "space/checks/routematch.h"

namespace checks {

namespace {

// These opening marks also decide what counts as a literal path, so adding one changes which
// endpoint find_endpoint prefers.
constexpr std::string_view kParameterMarks = "[{*:<";
constexpr std::string_view kParameterEnds = "]}>?";
// Compared with whole pieces in lower case, so new words must be lower case too; "authors" is not
// taken for "auth".
constexpr std::array<std::string_view, 13> kAuthWords = {"auth",   "login",   "token",   "oauth",    "logout",
                                                         "signup", "signin",  "tokens",  "sign-up",  "sign-in",
                                                         "session", "register", "sessions"};
constexpr std::array<std::string_view, 8> kPrefixWords = {"v1", "v2", "v3", "v4", "api", "rest", "public", "internal"};

bool one_of(std::string_view word, std::span<const std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// url_path without a copy: the view lies in `url`.
std::string_view url_path_view(std::string_view url) {
    std::string_view text = core::trim_white_space(url);
    if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
        const std::size_t slash = text.find('/', scheme + 3);
        text = slash == std::string_view::npos ? std::string_view("/") : text.substr(slash);
    }
    return text.substr(0, text.find_first_of("?#"));
}

}  // namespace

std::string endpoint_key(const Endpoint& endpoint) { return endpoint.method + " " + endpoint.path; }

std::string url_path(std::string_view url) { return std::string(url_path_view(url)); }

std::vector<std::string_view> path_pieces(std::string_view path) {
    std::vector<std::string_view> out;
    for (std::string_view piece : path_segments(path))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

std::string param_name(std::string_view segment) {
    // Must be read before the marks are stripped, because it decides which side of the colon is
    // the name.
    const bool angled = !segment.empty() && segment.front() == '<';
    while (!segment.empty() && kParameterMarks.find(segment.front()) != std::string_view::npos) segment.remove_prefix(1);
    while (!segment.empty() && kParameterEnds.find(segment.back()) != std::string_view::npos) segment.remove_suffix(1);
    while (segment.starts_with("...")) segment.remove_prefix(3);
    if (angled) {
        // In angle brackets the type comes first: "<int:user_id>" is stripped to "int:user_id" and
        // gives "user_id". In the other forms the name leads, so "{id:int}" gives "id".
        const std::size_t colon = segment.rfind(':');
        return std::string(colon == std::string_view::npos ? segment : segment.substr(colon + 1));
    }
    return std::string(segment.substr(0, segment.find(':')));
}

bool is_literal_path(std::string_view path) { return path.find_first_of(kParameterMarks) == std::string_view::npos; }

namespace {

// The next non-empty piece between "/", taken off the front; empty at the end.
std::string_view next_piece(std::string_view& path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view piece = path.substr(0, slash);
    // Leaves the slash at the front for the next call to skip, so "//a///b/" gives "a", "b" and
    // then an empty piece.
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash);
    return piece;
}

}  // namespace

// Once a route in Express syntax compiles, its pattern alone decides; the walk below serves plain
// routes and patterns that do not compile.
bool endpoint_matches_path(const Endpoint& endpoint, std::string_view method, std::string_view path) {
    if (endpoint.method != "ANY" && !core::ascii_iequals(endpoint.method, method)) return false;
    // A pattern past the matcher's reach falls back to pairing segments.
    if (is_express_pattern(endpoint.path))
        if (auto pattern = RoutePattern::compile(endpoint.path)) return pattern->matches(path);
    std::string_view ours = endpoint.path, theirs = path;
    for (;;) {
        const std::string_view a = next_piece(ours), b = next_piece(theirs);
        // An empty piece means that side has ended, and both must end together: "/users" does not
        // match "/users/1", but does match "/users/".
        if (a.empty() || b.empty()) return a.empty() && b.empty();
        // The request side may hold a placeholder too, as a step's "/users/{{id}}" does, so either
        // side can stand for any value.
        if (is_path_parameter(a) || is_path_parameter(b)) continue;
        if (!core::ascii_iequals(a, b)) return false;
    }
}

std::optional<std::size_t> find_endpoint(std::span<const Endpoint> endpoints, std::string_view method,
                                         std::string_view url) {
    // One pass: the first literal match wins at once, else the first match.
    const std::string_view path = url_path_view(url);
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        if (!endpoint_matches_path(endpoints[i], method, path)) continue;
        // With "/users/:id" listed before "/users/me", a GET of "/users/me" notes index 0 and goes
        // on, then returns 1 from here.
        if (is_literal_path(endpoints[i].path)) return i;
        if (!first) first = i;
    }
    return first;
}

std::optional<std::size_t> endpoint_index_by_key(std::span<const Endpoint> endpoints, std::string_view key) {
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        if (endpoints[i].method.size() + 1 + endpoints[i].path.size() == key.size() && endpoint_key(endpoints[i]) == key)
            return i;
    return std::nullopt;
}

// The sign-in words are looked for in the whole path before anything else, so "/api/users/login"
// is "auth" rather than "users". Without one, "/api/v1/Users/:id" skips "api" and "v1" and gives
// "users".
std::string path_group(std::string_view path) {
    for (std::string_view piece : path_pieces(path))
        if (one_of(core::ascii_lower(piece), kAuthWords)) return "auth";
    // Held in a named string because the pieces are views and must stay valid through the loop.
    const std::string bare = url_path(path);
    for (std::string_view piece : path_pieces(bare)) {
        if (is_path_parameter(piece)) continue;
        std::string lowered = core::ascii_lower(piece);
        if (one_of(lowered, kPrefixWords)) continue;
        return lowered;
    }
    return "/";
}

// Pairs compare by their first member, and false sorts before true: a literal GET (false, 1) comes
// ahead of a POST with a parameter (true, 0).
std::pair<bool, std::uint8_t> endpoint_order_key(const Endpoint& endpoint) {
    const std::vector<std::string_view> pieces = path_pieces(endpoint.path);
    const bool has_parameter = std::any_of(pieces.begin(), pieces.end(), is_path_parameter);
    const std::string_view m = endpoint.method;
    std::uint8_t rank = 4;
    if (m == "POST") rank = 0;
    else if (m == "GET" || m == "ANY") rank = 1;
    else if (m == "PUT" || m == "PATCH") rank = 2;
    else if (m == "DELETE") rank = 3;
    return {has_parameter, rank};
}

}  // namespace checks
