// Ranges read as the ecosystems' own tools read them. Each row's answer is
// the tool's, computed once over the same published list and kept here:
// npm's semver 7.8.6 (maxSatisfying) and Python's packaging 23.0 (the
// newest of SpecifierSet.filter, and Version's order).
#include "space/deps/ranges.h"

#include <gtest/gtest.h>

namespace {

// Pre-releases are mixed in to show when npm admits them. "<2" gives 1.9.9 and not 2.0.0-alpha.1,
// while "<1.0.0-rc" gives 1.0.0-beta.1, because that bound is itself a pre-release of 1.0.0. "3.x"
// gives nothing, since 3.0.0-rc.1 is the only 3 in the list.
const std::vector<std::string> kNpmPublished = {
    "0.9.0", "1.0.0-beta.1", "1.0.0", "1.0.1", "1.1.0", "1.2.0", "1.2.3", "1.2.4-rc.1", "1.2.4", "1.3.0",
    "1.4.0", "1.4.9", "1.5.0", "1.9.9", "2.0.0-alpha.1", "2.0.0", "2.1.0", "2.1.1", "3.0.0-rc.1"};

// Holds post, dev and pre-releases next to plain ones. ">=3" finds nothing because 3.0b1 comes
// before 3, whereas ">=3.0b1" names a pre-release and gets it.
const std::vector<std::string> kPypiPublished = {"0.9", "1.0", "1.0.post1", "1.1", "1.3.0", "1.4", "1.4.1", "1.4.9",
                                                 "1.5rc1", "1.5", "1.5.post2", "2.0.dev1", "2.0a1", "2.0", "2.0.1", "3.0b1"};

// The answer is compared as text, so it must be spelled as in the published list: "==1.0.0"
// expects "1.0".
struct Row {
    const char* range;
    std::optional<std::string> newest;  // the tool's answer; nothing: none allowed, or the range is refused
};

TEST(VersionRange, the_newest_published_version_an_npm_range_allows_is_semvers) {
    const Row rows[] = {
        {"^1.2.3", "1.9.9"},
        {"~1.2.3", "1.2.4"},
        {"<2", "1.9.9"},
        {"<=1.4", "1.4.9"},
        {">=1.4 <2", "1.9.9"},
        {"1.x", "1.9.9"},
        {"1.2.x", "1.2.4"},
        {"*", "2.1.1"},
        {"", "2.1.1"},
        {"1", "1.9.9"},
        {"1.2", "1.2.4"},
        {"^0.9.0", "0.9.0"},
        {"~1", "1.9.9"},
        {">1.2.3", "2.1.1"},
        {"1.0.0 - 1.4.0", "1.4.0"},
        {"1.0 - 1.4", "1.4.9"},
        {"^1.2.4-rc.1", "1.9.9"},
        {"~2.0.0-alpha.1", "2.0.0"},
        {">=2.0.0-alpha.1", "2.1.1"},
        {"^1 || ^2", "2.1.1"},
        {"1.2.3", "1.2.3"},
        {"=1.2.3", "1.2.3"},
        {"v1.2.3", "1.2.3"},
        {">= 1.2.0 < 1.4.0", "1.3.0"},
        {"<1.0.0", "0.9.0"},
        {"^3.0.0", std::nullopt},
        {"^2.0.0-alpha.1", "2.1.1"},
        {"~>1.2", "1.2.4"},
        {">=1.3.0 <1.4.0 || 2.1.x", "2.1.1"},
        {"x", "2.1.1"},
        {"1.2.*", "1.2.4"},
        {"^1.x", "1.9.9"},
        {"~1.2", "1.2.4"},
        {"<=1.4.9", "1.4.9"},
        {">2 <3", std::nullopt},
        {"<1.0.0-rc", "1.0.0-beta.1"},
        {"1.2.3 - 2", "2.1.1"},
        {"^0.0.1", std::nullopt},
        {"3.x", std::nullopt},
        {"<=2.0.0-alpha.1", "2.0.0-alpha.1"},
        {">1", "2.1.1"},
        {"latest", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"01.2.3", std::nullopt},
        {"^1.2.3 ^1.3", "1.9.9"},
        {">1.2 <=1.4", "1.4.9"},
        // Sources are no ranges (semver refuses them too).
        {"workspace:^1.0.0", std::nullopt},
        {"file:../lib", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.range);
        EXPECT_EQ(deps::newest_allowed(row.range, "npm", kNpmPublished), row.newest);
        // The two functions must agree: what newest_allowed picks, range_allows has to accept.
        // Rows without an answer have no version to ask about.
        if (row.newest) {
            EXPECT_EQ(deps::range_allows(row.range, "npm", *row.newest), true);
        }
    }
}

// Below 1.0.0 a caret holds the first non-zero part: npm would not install
// 0.3.0 for ^0.2.3, so neither may the current version shown.
TEST(VersionRange, an_npm_caret_below_one_holds_its_first_non_zero_part) {
    // Each range has a newer version just outside it. "^0.2.3" must stop at 0.2.9 with 0.3.0 next
    // in the list, "^0.0.3" allows only itself, and "^0.x" leaves the second part free, so it
    // reaches 0.9.5 but not 1.0.0.
    const std::vector<std::string> published = {"0.0.3", "0.0.4", "0.1.9", "0.2.3", "0.2.9", "0.3.0", "0.9.5", "1.0.0"};
    const Row rows[] = {
        {"^0.2.3", "0.2.9"}, {"^0.2", "0.2.9"}, {"^0.0.3", "0.0.3"},
        {"^0.0", "0.0.4"},   {"^0.x", "0.9.5"}, {"^0", "0.9.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.range);
        EXPECT_EQ(deps::newest_allowed(row.range, "npm", published), row.newest);
    }
    // The refusals are asked directly here, because the loops over newest_allowed only ever
    // confirm versions that are allowed.
    const struct {
        const char* range;
        const char* version;
        bool allowed;
    } checks[] = {
        {"^0.2.3", "0.2.9", true}, {"^0.2.3", "0.3.0", false}, {"^0.2.3", "0.9.5", false},
        {"^0.0.3", "0.0.4", false}, {"^0.2", "0.3.0", false},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(std::string(check.range) + " " + check.version);
        EXPECT_EQ(deps::range_allows(check.range, "npm", check.version), check.allowed);
    }
}

TEST(VersionRange, the_newest_published_version_a_pypi_specifier_allows_is_packagings) {
    // Pre-releases follow another rule than npm's: a specifier that names one admits them across
    // its whole range. ">=2.0a1" therefore gives 3.0b1, where npm's ">=2.0.0-alpha.1" stays at
    // 2.1.1. Without one they are passed over, so "<1.5" gives 1.4.9 and not 1.5rc1. A
    // post-release counts as newer than its release: "<2" ends at 1.5.post2.
    const Row rows[] = {
        {"<2", "1.5.post2"},
        {"!=1.4.9,>=1.4", "2.0.1"},
        {">=1.4,<1.5", "1.4.9"},
        {"~=1.4", "1.5.post2"},
        {"~=1.4.1", "1.4.9"},
        {"==1.4.*", "1.4.9"},
        {"!=1.4.*", "2.0.1"},
        {"==1.0", "1.0"},
        {"==1.0.0", "1.0"},
        {">1.0", "2.0.1"},
        {">=1.0", "2.0.1"},
        {"<=1.4.1", "1.4.1"},
        {"<1.5", "1.4.9"},
        {">=2.0a1", "3.0b1"},
        {"==2.*", "2.0.1"},
        {">=1.5.post1", "2.0.1"},
        {">1.5", "2.0.1"},
        {"", "2.0.1"},
        {"<2.0", "1.5.post2"},
        {">=1.4, <2", "1.5.post2"},
        {"===1.4", "1.4"},
        {"!=2.0", "2.0.1"},
        {">=3", std::nullopt},
        {">=3.0b1", "3.0b1"},
        {"~=1.0", "1.5.post2"},
        {"<1.5.post2", "1.5"},
        {">1.0,<1.4", "1.3.0"},
        {"==1.5rc1", "1.5rc1"},
        {"<=1.5rc1", "1.5rc1"},
        {">=1.0.post1,<1.1", "1.0.post1"},
        {"~=2.0.dev1", "2.0.1"},
        {"==1.4.*,!=1.4.9", "1.4.1"},
        {"< 1.5 , >= 1.4", "1.4.9"},
        {"==1.4.1+local", std::nullopt},
        // Refused by packaging: InvalidSpecifier.
        {"~=1", std::nullopt},
        {"=>1.0", std::nullopt},
        {">=1.0+local", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.range);
        EXPECT_EQ(deps::newest_allowed(row.range, "pypi", kPypiPublished), row.newest);
        if (row.newest) {
            EXPECT_EQ(deps::range_allows(row.range, "pypi", *row.newest), true);
        }
    }
    // A requirement line's parentheses and markers are not the specifier's.
    EXPECT_EQ(deps::newest_allowed("(>=1.4,<1.5)", "pypi", kPypiPublished), "1.4.9");
    // The marker also holds a comparison with a version; were it read as part of the specifier,
    // "3.8" would take part in the choice.
    EXPECT_EQ(deps::newest_allowed(">=1.4,<1.5; python_version < \"3.8\"", "pypi", kPypiPublished), "1.4.9");
}

// Post-releases are newer than their release: each row's order is
// packaging's Version comparison.
TEST(VersionRange, pep440_orders_post_releases_after_their_release) {
    // The rows cover the other spellings of a post-release ("1.0-1", "2.3.rev4", "2.3r4") and its
    // neighbours. A dev build of a post-release lies between the release and that post-release, a
    // local label such as "+abc" does not lift 1.0 above 1.0.post1, and post10 follows post2
    // because the parts compare as numbers.
    const struct {
        const char* older;
        const char* newer;
    } rows[] = {
        {"1.0", "1.0.post1"},        {"1.0.post1", "1.0.post2"}, {"1.0", "1.0-1"},           {"1.0", "1.0.post0"},
        {"1.0.0", "1.0.post1"},      {"1.0.post1", "1.0.1"},     {"1.0.post1", "1.1"},       {"1.0rc1", "1.0.post1"},
        {"1.0.post1.dev1", "1.0.post1"}, {"1.0", "1.0.post1.dev1"}, {"2.3", "2.3.rev4"},     {"2.3", "2.3r4"},
        {"1.0.post2", "1.0.post10"}, {"1.0.dev1", "1.0.post1"},  {"1!1.0", "1!1.0.post1"},   {"1.0+abc", "1.0.post1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.older) + " < " + row.newer);
        auto a = deps::parse_pep440(row.older);
        auto b = deps::parse_pep440(row.newer);
        ASSERT_TRUE(a && b);
        // Asked both ways round, so a comparison that ignores the order of its arguments cannot
        // pass.
        EXPECT_EQ(deps::compare_pep440(*a, *b), -1);
        EXPECT_EQ(deps::compare_pep440(*b, *a), 1);
    }
    // Two spellings of one version must compare as equal, not merely as neither older nor newer by
    // text.
    auto same = deps::parse_pep440("2.3.post4"), spelled = deps::parse_pep440("2.3-4");
    ASSERT_TRUE(same && spelled);
    EXPECT_EQ(deps::compare_pep440(*same, *spelled), 0);
}

}  // namespace
