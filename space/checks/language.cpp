/*
 * Parses the line-based notation for takes and expectations and applies it to an HTTP answer. Take
 * and expect lines become lists whose paths have already passed parse_json_path; eval_takes and
 * check_expectations then run those lists against a Response and its parsed JSON body, which may
 * be null. Both reach into the body through json_path_lookup and compare or hand on plain text
 * made by value_text. substitute_vars fills {{name}} placeholders from earlier values or the
 * environment. The first failure ends the work and comes back as message text, so no partial list
 * is returned; nothing is kept between calls except what substitute_vars records in the EnvSource
 * it is given.
 */
#include "space/checks/language.h"

#include <algorithm>
#include <limits>

#include "core/text.h"
#include "space/checks/env.h"

namespace checks {

namespace {

// The most lines body_head keeps.
constexpr std::size_t kHeadLines = 6;

std::string line_prefix(const char* what, std::size_t line) { return std::string(what) + ", line " + std::to_string(line) + ": "; }

// One pair of matching ' or " quotes around a text of two or more.
std::string_view unquote(std::string_view text) {
    // The size test keeps a lone quote from counting as both its own opening and closing one. One
    // pair comes off, so ''a'' becomes 'a', and quotes that differ stay in place.
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// Reads decimal digits with an optional single leading +, and gives nothing for empty text, any
// other character or a value above max. max must be at least 9, or max - digit below would wrap
// around.
std::optional<std::uint64_t> unsigned_text(std::string_view text, std::uint64_t max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so out can neither pass max nor overflow. With max 65535 and
        // out 6553, the digit 5 gives 65530 / 10 = 6553 and is accepted, while 6 gives 65529 / 10
        // = 6552 and is refused.
        if (out > (max - digit) / 10) return std::nullopt;
        out = out * 10 + digit;
    }
    return out;
}

// Calls `each` with (line number, trimmed line) for the lines that count.
template <typename Each>
std::optional<std::string> for_lines(std::string_view text, Each each) {
    // Blank lines and # lines are counted too, so the number in an error matches the line in the
    // text as written.
    std::size_t number = 0;
    while (true) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = core::trim_white_space(line);
        if (!line.empty() && !line.starts_with('#'))
            if (auto error = each(number, line)) return error;
        // The last line needs no line feed: find gave npos, substr took all that was left, and the
        // loop ends here before end + 1 could wrap to 0.
        if (end == std::string_view::npos) return std::nullopt;
        text.remove_prefix(end + 1);
    }
}

// The ranges are plain ASCII and do not depend on the locale. A dot is refused, so a taken name
// can't begin with "env." and be mistaken for an environment placeholder in substitute_vars.
bool is_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

// Splits a path into its segments without the quotes: $.items[0]['a.b'] gives items, 0 and a.b. A
// bare $ gives an empty list, which stands for the whole document. Whether a segment is an index
// or a key is not settled here, as that depends on the value it meets in json_path_lookup.
std::optional<JsonPath> parse_json_path(std::string_view text) {
    if (!text.starts_with('$')) return std::nullopt;
    text.remove_prefix(1);
    JsonPath out;
    while (!text.empty()) {
        if (text.front() == '.') {
            text.remove_prefix(1);
            const std::size_t end = text.find_first_of(".[");
            std::string_view name = text.substr(0, end);
            // Refuses "$.", "$..a" and "$.[0]", where no name follows the dot.
            if (name.empty()) return std::nullopt;
            out.emplace_back(name);
            text.remove_prefix(name.size());
        } else if (text.front() == '[') {
            const std::size_t close = text.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            out.emplace_back(unquote(core::trim_white_space(text.substr(1, close - 1))));
            text.remove_prefix(close + 1);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Walks down one segment at a time and returns a pointer into document, valid only while document
// lives and is not changed. Null stands for a malformed path as well as for a missing value; the
// line parsers test paths beforehand, so for their output it means missing.
const core::Json* json_path_lookup(const core::Json& document, std::string_view path) {
    auto segments = parse_json_path(path);
    if (!segments) return nullptr;
    const core::Json* at = &document;
    for (const std::string& segment : *segments) {
        if (const core::JsonArray* items = at->as_array()) {
            // The segment is text until here, so [0], ['0'] and .0 all pick the first item of an
            // array, while on an object the same segment is the key "0".
            auto index = unsigned_text(segment, std::numeric_limits<std::uint64_t>::max());
            if (!index || *index >= items->size()) return nullptr;
            at = &(*items)[static_cast<std::size_t>(*index)];
        } else if (const core::JsonObject* members = at->as_object()) {
            const core::Json* next = nullptr;
            for (const auto& member : *members)
                if (member.key == segment) {
                    next = &member.value;
                    // With duplicate keys the first member wins.
                    break;
                }
            if (!next) return nullptr;
            at = next;
        } else {
            return nullptr;
        }
    }
    return at;
}

// Strings come without their quotes and numbers as their number text, so the string "7" and the
// number 7 both read as 7 and an expectation can't tell them apart. Objects, arrays, true, false
// and null become compact JSON.
std::string value_text(const core::Json& value) {
    if (const core::JsonText* text = value.as_string()) return text->str();
    if (auto number = value.as_number_text()) return std::string(*number);
    return core::json_to_compact_text(value);
}

// Each line reads name = source, where the source is a path, a header or the status. The same name
// may appear twice; both takes are kept, in order.
std::expected<std::vector<Take>, std::string> parse_take_lines(std::string_view text) {
    std::vector<Take> out;
    auto error = for_lines(text, [&](std::size_t n, std::string_view line) -> std::optional<std::string> {
        // The first = splits the line, so a later one belongs to the source, as in id = $['a=b'].
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return line_prefix("Take", n) + "write it as name = $.path";
        const std::string_view name = core::trim_white_space(line.substr(0, equals));
        if (!is_name(name)) return line_prefix("Take", n) + "a name is letters, digits and _";
        const std::string_view source = core::trim_white_space(line.substr(equals + 1));
        Take take{std::string(name)};
        if (source.starts_with('$')) {
            // The path is parsed just to reject a bad one now, with its line number; the text is
            // what is stored, and json_path_lookup parses it again.
            if (!parse_json_path(source)) return line_prefix("Take", n) + "\"" + std::string(source) + "\" is not a path like $.data.id";
            take.kind = Take::Kind::path;
            take.source = std::string(source);
        } else if (source.size() > 6 && (source.starts_with("header ") || source.starts_with("header:"))) {
            take.kind = Take::Kind::header;
            // 7 is the length of both "header " and "header:", so "header X-Id" leaves X-Id.
            take.source = std::string(core::trim_white_space(source.substr(7)));
        } else if (source == "status") {
            take.kind = Take::Kind::status;
        } else {
            return line_prefix("Take", n) + "take from $.path, header Name or status";
        }
        out.push_back(std::move(take));
        return std::nullopt;
    });
    if (error) return std::unexpected(*error);
    return out;
}

// Tries the forms in turn: status, body contains, then anything beginning with $. Values are
// stored as text with one pair of quotes removed, ready to be compared with value_text.
std::expected<std::vector<Expectation>, std::string> parse_expect_lines(std::string_view text) {
    std::vector<Expectation> out;
    auto error = for_lines(text, [&](std::size_t n, std::string_view line) -> std::optional<std::string> {
        const std::string grammar = line_prefix("Expect", n) +
                                    "write status 201, $.path exists, $.path == value or body contains text";
        Expectation expect;
        if (line.size() > 6 && line.starts_with("status ")) {
            const std::string_view rest = core::trim_white_space(line.substr(7));
            // A class such as 2xx keeps just its first digit, here 2, which check_expectations
            // compares with the status divided by 100.
            if (rest.size() == 3 && rest.ends_with("xx") && rest[0] >= '0' && rest[0] <= '9') {
                expect.kind = Expectation::Kind::status_class;
                expect.status = static_cast<std::uint16_t>(rest[0] - '0');
            } else if (auto status = unsigned_text(rest, 65535)) {
                expect.kind = Expectation::Kind::status;
                expect.status = static_cast<std::uint16_t>(*status);
            } else {
                return line_prefix("Expect", n) + "\"" + std::string(rest) + "\" is not a status";
            }
        } else if (line.size() > 13 && line.starts_with("body contains ")) {
            expect.kind = Expectation::Kind::body_contains;
            expect.text = std::string(unquote(core::trim_white_space(line.substr(14))));
        } else if (line.starts_with('$')) {
            std::string_view path;
            if (line.size() > 6 && line.ends_with(" exists")) {
                expect.kind = Expectation::Kind::exists;
                // 7 is the length of " exists": "$.id exists" has 11 characters, and the first 4
                // are the path.
                path = core::trim_white_space(line.substr(0, line.size() - 7));
            } else {
                std::size_t op = line.find("!=");
                expect.kind = Expectation::Kind::differs;
                if (op == std::string_view::npos) {
                    op = line.find("==");
                    expect.kind = Expectation::Kind::equals;
                }
                if (op == std::string_view::npos) return grammar;
                path = core::trim_white_space(line.substr(0, op));
                // Quotes let a value be empty or keep outer spaces, because trimming happens
                // before they come off. $.name == '' expects an empty string, and == 7 and == "7"
                // store the same text.
                expect.text = std::string(unquote(core::trim_white_space(line.substr(op + 2))));
            }
            if (!parse_json_path(path))
                return line_prefix("Expect", n) + "\"" + std::string(line) + "\" is not a path like $.data.id";
            expect.path = std::string(path);
        } else {
            return grammar;
        }
        out.push_back(std::move(expect));
        return std::nullopt;
    });
    if (error) return std::unexpected(*error);
    return out;
}

// placeholder must begin with "env.", as the 4 characters cut here are that prefix; substr throws
// on anything shorter.
std::string env_missing_text(std::string_view placeholder) {
    const std::string_view name = placeholder.substr(4);
    return "{{" + std::string(placeholder) + "}} has no value: " + std::string(name) + " is not in .env.";
}

// Makes a single pass from left to right. A value goes straight to out and is not searched again,
// so a {{ inside it stays as plain text.
std::expected<std::string, std::string> substitute_vars(std::string_view text, const Variables& variables, EnvSource& env) {
    std::string out;
    while (true) {
        const std::size_t open = text.find("{{");
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find("}}", open + 2);
        // An opening {{ with no }} after it is no placeholder: the loop ends and the rest is
        // copied unchanged below.
        if (close == std::string_view::npos) break;
        out.append(text.substr(0, open));
        const std::string_view name = core::trim_white_space(text.substr(open + 2, close - open - 2));
        // The prefix decides where to look: env. names go to env_value, all others to variables,
        // and neither falls back on the other.
        if (name.size() >= 4 && name.starts_with("env.")) {
            auto value = env_value(env.project, env.env_file, name.substr(4), env.process_env);
            if (!value) return std::unexpected(env_missing_text(name));
            // Records the full name, env. included, when the value came from the process
            // environment. Names noted before a later placeholder fails stay in the list.
            if (value->from_process) env.from_process.emplace_back(name);
            out += value->text;
        } else {
            auto value = variables.find(std::string(name));
            if (value == variables.end())
                return std::unexpected("{{" + std::string(name) + "}} has no value: no step before takes it.");
            out += value->second;
        }
        text.remove_prefix(close + 2);
    }
    out.append(text);
    return out;
}

std::string status_line(const Response& response) {
    // Trimming drops the space left behind when the answer had no reason, giving "404" rather than
    // "404 ".
    return std::string(core::trim_white_space(std::to_string(response.status) + " " + response.reason));
}

// Checks in list order and reports the first expectation that fails. body is null when there is no
// JSON to look into; exists and equals then fail, while differs passes.
std::expected<void, std::string> check_expectations(const std::vector<Expectation>& expectations, const Response& response,
                                                    const core::Json* body) {
    using Kind = Expectation::Kind;
    const bool has_status = std::any_of(expectations.begin(), expectations.end(), [](const Expectation& e) {
        return e.kind == Kind::status || e.kind == Kind::status_class;
    });
    // Unless a line speaks about the status, 400 and above fails by itself, even with an empty
    // list. Writing status 404 lifts this rule and makes that answer the expected one.
    if (!has_status && response.status >= 400) return std::unexpected("Got " + status_line(response) + ".");
    for (const Expectation& e : expectations) {
        const core::Json* found = body && !e.path.empty() ? json_path_lookup(*body, e.path) : nullptr;
        switch (e.kind) {
            case Kind::status:
                if (response.status != e.status)
                    return std::unexpected("Expected " + std::to_string(e.status) + ", got " + status_line(response) + ".");
                break;
            case Kind::status_class:
                // Whole-number division leaves the class: 204 / 100 is 2, which matches 2xx.
                if (response.status / 100 != e.status)
                    return std::unexpected("Expected " + std::to_string(e.status) + "xx, got " + status_line(response) + ".");
                break;
            case Kind::exists:
                if (!found) return std::unexpected(e.path + " is missing from the body.");
                break;
            case Kind::equals: {
                if (!found) return std::unexpected(e.path + " is missing from the body.");
                const std::string value = value_text(*found);
                if (value != e.text) return std::unexpected(e.path + " is " + value + ", expected " + e.text + ".");
                break;
            }
            case Kind::differs:
                // A missing value counts as different, so this passes where equals would fail.
                if (found && value_text(*found) == e.text)
                    return std::unexpected(e.path + " is " + e.text + ", expected anything else.");
                break;
            case Kind::body_contains:
                if (response.body.find(e.text) == std::string::npos)
                    return std::unexpected("The body doesn't contain \"" + e.text + "\".");
                break;
        }
    }
    return {};
}

// Gives one name and value pair per take, in the same order, using Header as the pair. One missing
// value fails the whole call, so a caller never gets just some of them.
std::expected<std::vector<Header>, std::string> eval_takes(const std::vector<Take>& takes, const Response& response,
                                                           const core::Json* body) {
    std::vector<Header> out;
    for (const Take& take : takes) {
        std::optional<std::string> value;
        // Names the source for the error message, and goes unused when a value is found.
        std::string label;
        switch (take.kind) {
            case Take::Kind::path:
                label = take.source;
                if (const core::Json* found = body ? json_path_lookup(*body, take.source) : nullptr) value = value_text(*found);
                break;
            case Take::Kind::header:
                label = "the " + take.source + " header";
                value = find_header(response.headers, take.source);
                break;
            case Take::Kind::status:
                label = "the status";
                value = std::to_string(response.status);
                break;
        }
        if (!value) return std::unexpected("Can't take " + take.name + ": " + label + " is missing.");
        out.emplace_back(take.name, std::move(*value));
    }
    return out;
}

// Keeps the first lines of the body, up to kHeadLines, with CR LF turned into LF and no line feed
// at the end. The limit is on lines, not on length, so a body on one long line comes back whole.
std::string body_head(std::string_view body) {
    std::string out;
    for (std::size_t n = 0; n < kHeadLines && !body.empty(); ++n) {
        const std::size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Put before each line but the first, so empty lines inside the body survive.
        if (n) out += '\n';
        out += line;
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace checks
