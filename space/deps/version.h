#pragma once
// The one version rule of the dependency tools: a version counts only when
// it is a plain release of dot-separated unsigned integers. Pre-releases,
// build tags, commit hashes and pseudo-versions are no releases and take no
// part in comparisons.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deps {

using ReleaseVersion = std::vector<std::uint64_t>;  // at least one part

// Leading "v"s go, build metadata from the first "+" goes; what is left must
// be decimal parts joined by ".".
std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// -1 first is lower, 0 equal, 1 first is higher, -2 either is no release.
// A missing part counts as 0 (1.2 equals 1.2.0).
inline constexpr std::int8_t kNotComparable = -2;
std::int8_t compare_versions(std::string_view a, std::string_view b);

// The release a requirement ("^1.2.3", ">=2.0, <3", "~> 5.1", "1.x") is
// based on; nothing for a source ("workspace:*", a path, a URL) or no digits.
std::optional<ReleaseVersion> requirement_base_version(std::string_view requirement);

// A version as its ecosystem orders it. The epoch ("1!2.0") is read on
// PyPI only and outranks the release; a pre-release (semver's "2.0.0-rc.1",
// PEP 440's a, b, rc and dev, RubyGems' ".pre") comes before its release.
struct OrderedVersion {
    std::uint64_t epoch = 0;
    ReleaseVersion release;
    bool prerelease = false;
    // A PyPI post-release's number ("1.0.post1" is newer than 1.0).
    std::optional<std::uint64_t> post;
    friend bool operator==(const OrderedVersion&, const OrderedVersion&) = default;
};

// The version a requirement is based on (requirement_base_version, with
// its epoch and pre-release mark).
std::optional<OrderedVersion> requirement_version(std::string_view requirement, std::string_view eco);
// A published release; pre-releases are none. On PyPI a post-release is
// a release too.
std::optional<OrderedVersion> release_version(std::string_view text, std::string_view eco);
// Two published releases in their ecosystem's order: -1, 0, 1, or
// kNotComparable when either is no release.
std::int8_t compare_releases(std::string_view a, std::string_view b, std::string_view eco);

// The exact version a requirement stands for, at least three parts except
// for "pypi", which keeps its own length. On npm and PyPI a range stands
// for no version it does not allow: "<2" is not 2.0.0, "!=1.4.9,>=1.4" not
// 1.4.9.
std::optional<std::string> pinned_version(std::string_view requirement, std::string_view eco);

std::string version_text(const ReleaseVersion& version);

}  // namespace deps
