/*
 * Pins down how version text turns into numbers: the strict reading of a plain release, the
 * comparison of two such texts, and the looser reading that takes a starting release out of a
 * requirement or makes a pin of it. Text that cannot be read gives nullopt, or -2 from the
 * comparison, instead of a guessed number. The tables share no state.
 */
#include "space/deps/version.h"

#include <gtest/gtest.h>

using deps::ReleaseVersion;

// Each part must fit 64 bits: 18446744073709551615 is the largest value that does, and one more is
// refused instead of wrapping round to 0. Build metadata after + is dropped, but a pre-release
// suffix makes the whole text unreadable here.
TEST(ReleaseVersion, reads_only_plain_releases) {
    const struct {
        const char* text;
        std::optional<ReleaseVersion> want;
    } cases[] = {
        {"1.2.3", ReleaseVersion{1, 2, 3}},
        {"v1.2.3", ReleaseVersion{1, 2, 3}},
        {"V1.2.3", ReleaseVersion{1, 2, 3}},
        {"vv1.0", ReleaseVersion{1, 0}},
        {"  1.2.3\t", ReleaseVersion{1, 2, 3}},
        {"1.2.3+build.5", ReleaseVersion{1, 2, 3}},
        {"01.2", ReleaseVersion{1, 2}},
        {"18446744073709551615", ReleaseVersion{18446744073709551615ull}},
        {"1.2.3-rc.1", std::nullopt},
        {"+1.2", std::nullopt},
        {"1.-2", std::nullopt},
        {"2.0.0rc1", std::nullopt},
        {"1..2", std::nullopt},
        {".1", std::nullopt},
        {"1.", std::nullopt},
        {"latest", std::nullopt},
        {"", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"1.99999999999999999999", std::nullopt},  // twenty digits, past 64 bits
    };
    for (const auto& c : cases) EXPECT_EQ(deps::parse_release_version(c.text), c.want) << c.text;
}

// -2 means that one side is not a plain release, so a caller that tests for less than zero would
// mistake it for older, which is -1.
TEST(ReleaseVersion, compares_part_by_part_with_missing_parts_as_zero) {
    const struct {
        const char* a;
        const char* b;
        int want;
    } cases[] = {
        {"1.2", "1.2.0.0", 0}, {"2.0.0", "10.0.0", -1}, {"1.10", "1.9", 1}, {"v1.0", "1.0.0", 0},
        {"1.0", "beta", -2},   {"1.2.3-rc.1", "1.2.3", -2}, {"", "1", -2},
        // A part past the shorter one still counts: a newer patch is newer.
        {"1.2.1", "1.2", 1},   {"1.2", "1.2.1", -1},        {"1.2.0.1", "1.2", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(deps::compare_versions(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

// The first release decides, so >=2.0, <3 gives 2.0, and reading stops at a part that is no
// number, as in 1.x. Git sources and workspace: forms give nothing even with a version inside
// them.
TEST(ReleaseVersion, a_requirement_is_based_on_its_first_release) {
    const struct {
        const char* requirement;
        std::optional<ReleaseVersion> want;
    } cases[] = {
        {"^1.2.3", ReleaseVersion{1, 2, 3}},
        {"==1.2.3", ReleaseVersion{1, 2, 3}},
        {">=2.0, <3", ReleaseVersion{2, 0}},
        {"~> 5.1", ReleaseVersion{5, 1}},
        {"1.2.3-beta.1", ReleaseVersion{1, 2, 3}},
        {"v2", ReleaseVersion{2}},
        {"^1", ReleaseVersion{1}},
        {"1.x", ReleaseVersion{1}},
        {"1.0.0 || 2.0.0", ReleaseVersion{1, 0, 0}},
        {"1..2", std::nullopt},
        {"workspace:^1.0.0", std::nullopt},
        {"git+https://example.org/lib.git#v1.2.0", std::nullopt},
        {"../lib", std::nullopt},
        {"*", std::nullopt},
        {"latest", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(deps::requirement_base_version(c.requirement), c.want) << c.requirement;
}

// Short versions are filled up with zeros, ^1 to 1.0.0, but longer ones are not cut, and PyPI text
// keeps its own length.
TEST(ReleaseVersion, a_pin_has_three_parts_except_on_pypi) {
    const struct {
        const char* requirement;
        const char* eco;
        std::optional<std::string> want;
    } cases[] = {
        {"^1", "npm", "1.0.0"},      {"^1.2", "npm", "1.2.0"},   {"5", "cargo", "5.0.0"},
        {"==1.4", "pypi", "1.4"},    {"1.2.3.4", "npm", "1.2.3.4"}, {"git+https://x.org/a.git", "npm", std::nullopt},
        {"*", "npm", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(deps::pinned_version(c.requirement, c.eco), c.want) << c.requirement;
}
