#pragma once
// How the routes a framework writes (/users/:id, /users/{id},
// /users/<int:id>, /files/[...slug]) relate to the concrete URLs of steps
// and checks (http://localhost:3000/users/{{id}}?full=1): a URL's path, the
// segments that stand for values and their names, whether a request
// belongs to an endpoint, the resource group of a path and the order of
// endpoints within a group. Pure text functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace checks {

// One node of the API map: a scanned route, or the path of a step or check
// no route matched (then `file` is empty: "Not in the code").
struct Endpoint {
    std::string method, path, file{};
    std::uint32_t line = 0;
    std::string group{};
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// "METHOD /path", exactly as stored.
std::string endpoint_key(const Endpoint& endpoint);

// The path of a URL ("/" when a full URL has none), without its query and
// fragment; the trimmed text itself when it holds no "://".
std::string url_path(std::string_view url);
// The non-empty pieces between "/".
std::vector<std::string_view> path_pieces(std::string_view path);
// The bare name of a parameter segment: :id, {id:int}, <int:user_id>,
// [[...path]], {{id}} give id, id, user_id, path, id.
std::string param_name(std::string_view segment);
// No [ { * : < anywhere.
bool is_literal_path(std::string_view path);

// The request belongs to the endpoint: the methods agree (ANY takes every
// method), and the segments pair up, a parameter on either side matching
// anything; a route in Express's fuller syntax (/files/*, /users/:id?,
// /users/:id(\d+), /item-:id) matches the paths Express gives it. `path` is
// the request's url_path.
bool endpoint_matches_path(const Endpoint& endpoint, std::string_view method, std::string_view path);
// The endpoint the request belongs to, a literal path winning over a
// parameter one wherever it stands in the list.
std::optional<std::size_t> find_endpoint(std::span<const Endpoint> endpoints, std::string_view method,
                                         std::string_view url);
std::optional<std::size_t> endpoint_index_by_key(std::span<const Endpoint> endpoints, std::string_view key);

// "auth" for a sign-in, session or token path; else the first segment that
// is no parameter and no api, rest, public, internal or v1-v4 prefix, in
// lower case; "/" when none is left.
std::string path_group(std::string_view path);

// (has a parameter, method rank: POST 0, GET and ANY 1, PUT and PATCH 2,
// DELETE 3, others 4): the order within a group, list order breaking ties.
std::pair<bool, std::uint8_t> endpoint_order_key(const Endpoint& endpoint);

}  // namespace checks
