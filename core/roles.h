#pragma once
// The role files of a project's .tessaloo/roles folder: one Markdown file a
// role, named <role>.md. The role parser lies with the coding agents; the
// loader here finds and reads the file and hands its text to that parser.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace core {

template <class Parsed>
struct RoleFile {
    std::string name;  // the file name without ".md"
    std::string text;  // the whole file
    Parsed parsed;     // the role parser's result for (name, text)
};

// A role file's name without ".md", and its text or why it was not read
// (the file's path, then the reason in plain words).
struct RoleEntryText {
    std::string name;
    std::expected<std::string, std::string> text;
};

// The largest role file that is read; a larger one is left as it is.
inline constexpr std::size_t kMaxRoleFileBytes = 1024 * 1024;

// Nothing for an entry that is not a role file: its name is not UTF-8 or does
// not end in ".md" (exactly: ".MD" is not taken). A role file that cannot be
// read, is larger than kMaxRoleFileBytes, is not UTF-8 text or leads outside
// `project` through a link is not read: its entry says why.
std::optional<RoleEntryText> read_role_entry(std::string_view project, const std::filesystem::directory_entry& entry);

// The RoleFile of one entry, its text parsed with `parse_role(name, text)`,
// or why it was not read.
template <class ParseRole>
auto role_from_entry(std::string_view project, const std::filesystem::directory_entry& entry, ParseRole parse_role)
    -> std::optional<std::expected<RoleFile<decltype(parse_role(std::string(), std::string()))>, std::string>> {
    using Parsed = decltype(parse_role(std::string(), std::string()));
    auto read = read_role_entry(project, entry);
    if (!read) return std::nullopt;
    if (!read->text) return std::unexpected(std::move(read->text.error()));
    auto parsed = parse_role(read->name, *read->text);
    return RoleFile<Parsed>{std::move(read->name), std::move(*read->text), std::move(parsed)};
}

}  // namespace core
