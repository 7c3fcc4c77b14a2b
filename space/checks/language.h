#pragma once
// The small languages of a flow step: JSON paths ($.data.items[0].id),
// {{name}} and {{env.NAME}} placeholders, Take lines that copy values out
// of an answer, and Expect lines an answer must meet. Every failure is the
// message the failing step shows.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "space/checks/http.h"

namespace checks {

using JsonPath = std::vector<std::string>;  // empty: the whole document

// Nothing when the text is no path: "$", then ".name" and "[segment]"
// parts ("[ 'a b' ]" is the segment a b).
std::optional<JsonPath> parse_json_path(std::string_view text);
// The value the path finds in the document; nothing for a text that is no
// path or a step that finds nothing.
const core::Json* json_path_lookup(const core::Json& document, std::string_view path);

// A string's content, a number's text as written, the compact JSON of the
// rest.
std::string value_text(const core::Json& value);

struct Take {
    enum class Kind : std::uint8_t { path, header, status };
    std::string name;
    Kind kind = Kind::path;
    std::string source{};  // the path, or the header's name
    friend bool operator==(const Take&, const Take&) = default;
};

struct Expectation {
    enum class Kind : std::uint8_t { status, status_class, exists, equals, differs, body_contains };
    Kind kind = Kind::status;
    std::uint16_t status = 0;  // status; the hundreds digit for a status class
    std::string path{};        // exists, equals, differs
    std::string text{};        // the expected text, or what the body contains
    friend bool operator==(const Expectation&, const Expectation&) = default;
};

std::expected<std::vector<Take>, std::string> parse_take_lines(std::string_view text);
std::expected<std::vector<Expectation>, std::string> parse_expect_lines(std::string_view text);

using Variables = std::map<std::string, std::string>;

// Where {{env.NAME}} looks: the chosen env file of the project folder,
// then, unless `process_env` is off, the program's own environment. Each
// placeholder the environment filled is noted, so that the caller can keep
// those values from a host that is not this machine.
struct EnvSource {
    std::string project;
    std::string env_file = ".env";
    bool process_env = true;
    std::vector<std::string> from_process{};  // the placeholders' trimmed texts, "env.NAME"
};

// The text with each placeholder filled; the first that has no value is
// the error. An unclosed "{{" stays as it is; a filled value is not scanned.
std::expected<std::string, std::string> substitute_vars(std::string_view text, const Variables& variables, EnvSource& env);
// "{{env.NAME}} has no value: NAME is not in .env."
std::string env_missing_text(std::string_view placeholder);

// "404 Not Found": the status and the reason, trimmed.
std::string status_line(const Response& response);
// The first failed expectation's message; without any status expectation
// an answer of 400 or more fails.
std::expected<void, std::string> check_expectations(const std::vector<Expectation>& expectations, const Response& response,
                                                    const core::Json* body);
// The taken values in order, or the first that is missing.
std::expected<std::vector<Header>, std::string> eval_takes(const std::vector<Take>& takes, const Response& response,
                                                           const core::Json* body);

// The first six lines of a body, joined with line feeds.
std::string body_head(std::string_view body);

}  // namespace checks
