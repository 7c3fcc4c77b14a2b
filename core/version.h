#pragma once
// Whether a tool's version meets a version range such as ">=20", "~3.12",
// "^1.2 || >=3" or "*". Versions are dotted numbers, read up to the first
// part that is not one ("v22.3.0" and "9.15.4-beta" both read).

#include <string_view>

namespace core {

enum class VersionFit { Yes, No, Unreadable };

// An empty range and "*" fit every version, even one that does not read.
// Alternatives are separated by "||"; within one, every comparison
// (separated by spaces) must hold. A range that does not read fits nothing.
VersionFit version_satisfies(std::string_view range, std::string_view version);

}  // namespace core
