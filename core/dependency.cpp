/*
 * Turns the raw text of package manifests into Dependency records by cutting string views.
 * requirement_dependency passes one spec to both package_name and version_constraint, which agree
 * on where the name ends because both measure it with name_length. requirement_lines and
 * quoted_strings return views into their argument, so that text must outlive the result.
 */
#include "core/dependency.h"

#include "core/names.h"
#include "core/text.h"

namespace core {

namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

std::size_t name_length(std::string_view spec) {
    std::size_t n = 0;
    while (n < spec.size() && is_name_char(spec[n])) ++n;
    return n;
}

}  // namespace

Dependency make_dependency(std::string_view name, std::string_view version, bool dev) {
    return Dependency{std::string(name), std::string(trim_white_space(version)), dev};
}

std::string package_name(std::string_view spec) {
    std::string name(spec.substr(0, name_length(spec)));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    return name;
}

// The spec must start at its name, without leading space, or the name stays in the result.
// "Foo[bar] >=2; x" loses "; x", then "Foo", then "[bar]", and gives ">=2"; an unclosed '[' gives
// an empty text.
std::string version_constraint(std::string_view requirement) {
    requirement = requirement.substr(0, requirement.find(';'));
    requirement.remove_prefix(name_length(requirement));
    requirement = trim_white_space_start(requirement);
    if (requirement.starts_with('[')) {
        std::size_t close = requirement.find(']');
        if (close == std::string_view::npos) return {};
        requirement.remove_prefix(close + 1);
    }
    return std::string(trim_white_space(requirement));
}

std::vector<std::string_view> requirement_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a last line feed `end` is npos, and npos + 1 would wrap to 0, remove nothing and
        // loop forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = trim_white_space(line.substr(0, line.find('#')));
        if (!line.empty() && !line.starts_with('-')) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string_view> quoted_strings(std::string_view text) {
    std::vector<std::string_view> strings;
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = text.find_first_of("'\"", pos);
        if (open == std::string_view::npos) break;
        // Only the same kind of quote closes, so "a; b=='c'" in double quotes stays one string.
        std::size_t close = text.find(text[open], open + 1);
        if (close == std::string_view::npos) break;
        strings.push_back(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return strings;
}

Dependency requirement_dependency(std::string_view spec) {
    return make_dependency(package_name(spec), version_constraint(spec), false);
}

void map_dependencies(const JsonObject& entries, std::string_view manifest_name, bool dev, std::vector<Dependency>& out) {
    bool runtime_entries = manifest_name != "package.json";
    for (const JsonMember& m : entries) {
        if (runtime_entries && (m.key == "php" || m.key.starts_with("ext-"))) continue;
        // An entry whose value is not a string is kept, with an empty version.
        const JsonText* version = m.value.as_string();
        out.push_back(make_dependency(m.key, version ? std::string_view(*version) : std::string_view(), dev));
    }
}

}  // namespace core
