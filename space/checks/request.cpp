/*
 * Moves a request between its struct and its JSON entry, and reads header lines typed as text.
 * Reading is lenient about the optional parts: a malformed header is dropped and a missing body
 * becomes empty, while a missing method or URL rejects the entry. The member lookups rest on one
 * shared null value, so calls can be chained without testing each step.
 */
#include "space/checks/request.h"

#include "core/text.h"

namespace checks {

const core::Json& json_member(const core::Json& value, std::string_view key) {
    // Static, because the function returns a reference that must outlive the call. A value that is
    // found lives inside `value` and lasts only as long as it does.
    static const core::Json null;
    const core::JsonObject* object = value.as_object();
    if (!object) return null;
    for (const auto& member : *object)
        if (member.key == key) return member.value;
    return null;
}

std::string text_member(const core::Json& value, std::string_view key) {
    const core::JsonText* text = json_member(value, key).as_string();
    return text ? text->str() : std::string();
}

std::optional<Header> string_pair(const core::Json& value) {
    const core::JsonArray* items = value.as_array();
    // Elements past the second are ignored rather than refused.
    if (!items || items->size() < 2) return std::nullopt;
    const core::JsonText* name = (*items)[0].as_string();
    const core::JsonText* text = (*items)[1].as_string();
    if (!name || !text) return std::nullopt;
    return Header{name->str(), text->str()};
}

core::JsonObject request_to_json(const Request& request) {
    core::JsonObject out;
    out.push_back({"method", core::Json::string(request.method)});
    out.push_back({"url", core::Json::string(request.url)});
    // Empty headers and an empty body are left out; request_from_json reads their absence as
    // empty, so the request comes back equal.
    if (!request.headers.empty()) {
        core::JsonArray headers;
        for (const auto& [name, value] : request.headers)
            headers.push_back(core::Json::array({core::Json::string(name), core::Json::string(value)}));
        out.push_back({"headers", core::Json::array(std::move(headers))});
    }
    if (!request.body.empty()) out.push_back({"body", core::Json::string(request.body)});
    return out;
}

std::optional<Request> request_from_json(const core::Json& value) {
    const core::JsonText* method = json_member(value, "method").as_string();
    const core::JsonText* url = json_member(value, "url").as_string();
    if (!method || !url) return std::nullopt;
    Request request{method->str(), url->str(), {}, text_member(value, "body")};
    if (const core::JsonArray* headers = json_member(value, "headers").as_array())
        for (const core::Json& item : *headers)
            if (auto pair = string_pair(item)) request.headers.push_back(std::move(*pair));
    return request;
}

std::optional<Header> split_header_line(std::string_view line) {
    // Only the first colon divides, so "Host: localhost:3000" keeps "localhost:3000" as its value.
    // "X-Empty:" is a valid pair with an empty value.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view name = core::trim_white_space(line.substr(0, colon));
    if (name.empty()) return std::nullopt;
    return Header{std::string(name), std::string(core::trim_white_space(line.substr(colon + 1)))};
}

std::vector<Header> header_pairs(std::string_view text) {
    std::vector<Header> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Advances before the line is parsed, so a skipped line cannot stall the loop; the last
        // line needs no line feed.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (auto pair = split_header_line(line)) out.push_back(std::move(*pair));
    }
    return out;
}

// Returns a copy. A header present with an empty value gives an empty string, which differs from
// nothing.
std::optional<std::string> find_header(std::span<const Header> headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (core::ascii_iequals(key, name)) return value;
    return std::nullopt;
}

}  // namespace checks
