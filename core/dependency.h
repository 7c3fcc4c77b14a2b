#pragma once
// The textual shapes in which package manifests name their dependencies:
// requirement lines (requirements.txt), quoted requirement strings inside a
// list (pyproject.toml) and name-to-version maps (package.json,
// composer.json). Text only; nothing here fails.

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace core {

struct Dependency {
    std::string name;     // as given
    std::string version;  // trimmed of white space; may be empty
    bool dev = false;     // declared for development or tests only

    friend bool operator==(const Dependency&, const Dependency&) = default;
};

Dependency make_dependency(std::string_view name, std::string_view version, bool dev);

// The name at the start of a requirement: the leading run of ASCII letters,
// digits, '-', '.' and '_', ASCII letters lower-cased and '_' turned into '-'.
std::string package_name(std::string_view spec);

// The version text of a requirement, without the name, extras ("[...]") and
// environment marker (from the first ';').
std::string version_constraint(std::string_view spec);

// The requirement lines of a requirements file: comments cut at '#', blank
// lines and option lines ("-r", "--index-url") left out.
std::vector<std::string_view> requirement_lines(std::string_view text);

// The contents of the quoted strings ('...' or "...") of a text, in order;
// no escapes. An opening quote without its closing one ends the list.
std::vector<std::string_view> quoted_strings(std::string_view text);

Dependency requirement_dependency(std::string_view spec);

// One dependency per entry of a name-to-version object, appended to `out`.
// Except in package.json, "php" and "ext-*" entries (the language runtime
// and its extensions) are skipped.
void map_dependencies(const JsonObject& entries, std::string_view manifest_name, bool dev, std::vector<Dependency>& out);

}  // namespace core
