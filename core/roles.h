#pragma once
// The role files of a project's .tessaloo/roles folder: one Markdown file a
// role, named <role>.md. The role parser lies with the coding agents; the
// loader here finds and reads the file and hands its text to that parser.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace core {

template <class Parsed>
struct RoleFile {
    std::string name;  // the file name without ".md"
    std::string text;  // the whole file
    Parsed parsed;     // the role parser's result for (name, text)
};

// The name and text of a roles-folder entry whose UTF-8 name ends in ".md"
// (exactly: ".MD" is not taken) and whose contents are UTF-8 text.
std::optional<std::pair<std::string, std::string>> read_role_entry(const std::filesystem::directory_entry& entry);

// The RoleFile of one entry, its text parsed with `parse_role(name, text)`.
template <class ParseRole>
auto role_from_entry(const std::filesystem::directory_entry& entry, ParseRole parse_role)
    -> std::optional<RoleFile<decltype(parse_role(std::string(), std::string()))>> {
    auto read = read_role_entry(entry);
    if (!read) return std::nullopt;
    auto parsed = parse_role(read->first, read->second);
    return RoleFile<decltype(parsed)>{std::move(read->first), std::move(read->second), std::move(parsed)};
}

}  // namespace core
