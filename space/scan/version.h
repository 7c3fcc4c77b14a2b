#pragma once
// Version requirements: whether an installed version satisfies a range
// written in npm, Python or toolchain-file style (">=18", "^1.2", "~=3.10",
// "18 || 20", ">=3.8, <4", a bare "20"), and the version a range names.
// Pure computation on strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

// A number component, or a wildcard ("*", "x", "X") when `wildcard` is set.
struct VersionPart {
    std::uint64_t number = 0;
    bool wildcard = false;
    friend bool operator==(const VersionPart&, const VersionPart&) = default;
};

// At least one component.
struct ParsedVersion {
    std::vector<VersionPart> parts;
    friend bool operator==(const ParsedVersion&, const ParsedVersion&) = default;
};

enum class Satisfaction : std::uint8_t { Yes, No, CannotTell };

// "v1.2.3" gives 1, 2, 3; "1.x" gives 1 and a wildcard; "3.12.0rc1" gives
// 3, 12, 0 (reading stops after a part with more than digits). A word, "1..2",
// a text ending in "." or a number beyond 64 bits give nothing.
std::optional<ParsedVersion> parse_version(std::string_view text);

// An empty range or "*" holds for any installed version.
Satisfaction satisfies(std::string_view range, std::string_view installed);

// From the first digit of the range, the longest run of digits and dots with
// trailing dots removed (">=3.10" gives "3.10"); nothing without a digit.
std::optional<std::string> wanted_version(std::string_view range);

}  // namespace scan
