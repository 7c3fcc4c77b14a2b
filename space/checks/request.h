#pragma once
// One request as the user composed it (a check's, a saved one, a flow
// step's once filled in), its JSON entry in the bench files, and header
// lines typed as text.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace checks {

using Header = std::pair<std::string, std::string>;

struct Request {
    std::string method;  // sent as written
    std::string url;     // an http:// URL, or a path of the project's API
    std::vector<Header> headers{};
    std::string body{};
    friend bool operator==(const Request&, const Request&) = default;
};

// The entry's members: method, url, headers (when any, as [name, value]
// pairs), body (when not empty). Writers of more add their own after them.
core::JsonObject request_to_json(const Request& request);
// Nothing when method or url is missing or not a string; headers keep the
// arrays whose first two elements are strings; a body that is no string is
// empty.
std::optional<Request> request_from_json(const core::Json& value);

// The first two elements of an array when both are strings.
std::optional<Header> string_pair(const core::Json& value);
// The value of the first member `key` of an object; null otherwise.
const core::Json& json_member(const core::Json& value, std::string_view key);
// The text of a string value; empty for any other.
std::string text_member(const core::Json& value, std::string_view key);

// "Name: value" cut at the first colon, both sides trimmed; nothing without
// a colon or with an empty name.
std::optional<Header> split_header_line(std::string_view line);
// The pairs of header text, one a line, in order; lines that give none are
// skipped.
std::vector<Header> header_pairs(std::string_view text);

// The value of the first header named `name`, ASCII case ignored.
std::optional<std::string> find_header(std::span<const Header> headers, std::string_view name);

}  // namespace checks
