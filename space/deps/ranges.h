#pragma once
// Requirements that are ranges, read the way each ecosystem's own tool
// reads them: npm's ranges ("^1.2.3", "1.x || >=2.1 <3", "1.0 - 1.4") and
// PyPI's specifiers ("~=1.4", "!=1.4.9,>=1.4", "==2.*"). The question they
// answer is which published versions a requirement allows, and the newest
// of them: what is shown as the current version while nothing says which
// one is installed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace deps {

// A version as npm orders it: three numbers and an optional pre-release.
struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;  // dot-separated identifiers
};
std::optional<SemVer> parse_semver(std::string_view text);
int compare_semver(const SemVer& a, const SemVer& b);  // -1, 0, 1

// A version as PEP 440 orders it.
struct Pep440Version {
    std::uint64_t epoch = 0;
    std::vector<std::uint64_t> release;
    // a, b, rc as 0, 1, 2, with the number after it
    std::optional<std::pair<int, std::uint64_t>> pre;
    std::optional<std::uint64_t> post;
    std::optional<std::uint64_t> dev;
    std::optional<std::string> local;  // after "+", lower case, "." separated
    bool is_prerelease() const { return pre.has_value() || dev.has_value(); }
};
std::optional<Pep440Version> parse_pep440(std::string_view text);
int compare_pep440(const Pep440Version& a, const Pep440Version& b);  // -1, 0, 1

// Whether `requirement` reads as a range of `eco` ("npm" or "pypi"); a
// source (a path, a URL, "workspace:*") or a text the tool would refuse
// is none.
bool is_version_range(std::string_view requirement, std::string_view eco);

// Whether the range allows `version`, as npm's satisfies() or a PEP 440
// specifier set's contains() answers; nothing when either does not read.
std::optional<bool> range_allows(std::string_view requirement, std::string_view eco, std::string_view version);

// The newest of `published` that the range allows, as npm's
// maxSatisfying() or the newest a PEP 440 specifier set's filter() keeps
// (pre-releases only where the range names one, or on PyPI where nothing
// else is left); nothing when none is allowed or the range does not read.
std::optional<std::string> newest_allowed(std::string_view requirement, std::string_view eco,
                                          std::span<const std::string> published);

}  // namespace deps
