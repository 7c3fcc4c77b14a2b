/*
 * Runs pairs of declared requirement and registry version through deps::update_kind, which names
 * the size of a step, and through deps::suggested_upgrade, which picks the version to offer out of
 * a recorded check. The suggestion carries the same kind, next to a flag for whether the step
 * clears the known advisories. Rows share no state, and a failed one prints its input or name and
 * lets the loop go on.
 */
#include "space/deps/upgrade.h"

#include <gtest/gtest.h>

using deps::UpdateKind;

TEST(UpdateKind, measures_the_step_from_the_requirements_release) {
    const struct {
        const char* current;
        const char* target;
        UpdateKind want;
    } cases[] = {
        {"^1.2.3", "1.2.4", UpdateKind::Patch}, {"^1.2.3", "1.3.0", UpdateKind::Minor},
        {"^1.2.3", "2.0.0", UpdateKind::Major}, {"^0.2.3", "0.3.0", UpdateKind::Major},
        {"^0.2.3", "0.2.4", UpdateKind::Patch}, {"0.0.3", "0.0.4", UpdateKind::Major},
        {"1.2", "1.2.0", UpdateKind::None},     {"^1.2.3", "1.2.2", UpdateKind::None},
        {"^1.2.3", "1.3.0-rc.1", UpdateKind::None}, {"workspace:*", "1.0.0", UpdateKind::None},
        {"1.2", "1.2.1", UpdateKind::Patch},    {"~1.2", "1.2.1", UpdateKind::Patch},
        {"1.2.1", "1.2", UpdateKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(deps::update_kind(c.current, c.target, "npm"), c.want) << c.current << " -> " << c.target;
}

// Each row's "newer or not" is what semver (npm) or PEP 440 (pip) answers:
// a release is newer than its own pre-releases, and on PyPI the epoch
// outranks the release numbers.
TEST(UpdateKind, orders_versions_as_their_ecosystem_does) {
    // Going from a pre-release to its own release moves no number, so the kind comes from the
    // release reached: 2.0.0 is Major, 1.2.0 is Minor and 1.2.3 is Patch. A version without an
    // epoch has epoch 0, which makes 2.0 older than 1!1.0, while 1!0.5 is a Major step up from 1.0
    // although its numbers are lower.
    const struct {
        const char* eco;
        const char* current;
        const char* target;
        UpdateKind want;
    } cases[] = {
        {"npm", "2.0.0-rc.1", "2.0.0", UpdateKind::Major},
        {"npm", "^2.0.0-rc.1", "2.0.0", UpdateKind::Major},
        {"npm", "1.2.0-beta.3", "1.2.0", UpdateKind::Minor},
        {"npm", "1.2.3-alpha", "1.2.3", UpdateKind::Patch},
        {"cargo", "1.2.3-alpha.1", "1.2.3", UpdateKind::Patch},
        {"npm", "2.0.0-rc.1", "1.9.9", UpdateKind::None},
        {"npm", "2.0.0-rc.1", "2.0.0-rc.2", UpdateKind::None},  // a pre-release is never offered
        {"npm", "1.0.0+build.7", "1.0.0", UpdateKind::None},
        {"npm", "2.0.0rc1", "2.0.0", UpdateKind::None},  // no semver pre-release: the same release
        {"gem", "1.0.0.rc1", "1.0.0", UpdateKind::Major},
        {"pypi", "1.0.dev1", "1.0", UpdateKind::Major},
        {"pypi", "1.0a1", "1.0", UpdateKind::Major},
        {"pypi", "1.0rc1", "1.0", UpdateKind::Major},
        {"pypi", "==1.0b2", "1.0", UpdateKind::Major},
        {"pypi", "1.0.0c1", "1.0.0", UpdateKind::Major},
        {"pypi", "1.2rc1", "1.2", UpdateKind::Minor},
        {"pypi", "1.0.post1", "1.0", UpdateKind::None},
        {"pypi", "1.0-1", "1.0", UpdateKind::None},  // a post-release, newer than 1.0
        {"pypi", "1!1.0", "2.0", UpdateKind::None},
        {"pypi", "1!1.0", "1!2.0", UpdateKind::Major},
        {"pypi", "1!1.0", "1!1.0.1", UpdateKind::Patch},
        {"pypi", "1.0", "1!0.5", UpdateKind::Major},
        {"pypi", "1!1.0", "1!1.0", UpdateKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::update_kind(c.current, c.target, c.eco), c.want) << c.eco << " " << c.current << " -> " << c.target;
}

// A post-release is newer than its release (packaging 23.0:
// Version("1.0.post1") > Version("1.0")), so it is offered as an update.
TEST(UpdateKind, a_pypi_post_release_is_an_update) {
    // Post-release numbers compare as numbers, so post10 follows post2, where a text comparison
    // would put it first. The .rev4 and -4 spellings mean the same as .post4. With equal release
    // numbers the step is Patch, but from 1.0rc1 it is Major, since it also crosses the 1.0
    // release.
    const struct {
        const char* current;
        const char* target;
        UpdateKind want;
    } cases[] = {
        {"1.0", "1.0.post1", UpdateKind::Patch},
        {"==1.0", "1.0.post1", UpdateKind::Patch},
        {"1.0.0", "1.0.post1", UpdateKind::Patch},
        {"1.0.post1", "1.0.post2", UpdateKind::Patch},
        {"1.0.post2", "1.0.post10", UpdateKind::Patch},
        {"2.3", "2.3.rev4", UpdateKind::Patch},
        {"2.3", "2.3-4", UpdateKind::Patch},
        {"1!1.0", "1!1.0.post1", UpdateKind::Patch},
        {"1.0rc1", "1.0.post1", UpdateKind::Major},
        {"1.0.post1", "1.1", UpdateKind::Minor},
        {"1.0.post1", "1.0.1", UpdateKind::Patch},
        {"1.0.post1", "1.0", UpdateKind::None},
        {"1.0.post2", "1.0.post2", UpdateKind::None},
        {"1.0.post2", "1.0.post1", UpdateKind::None},
        {"1.0", "1.0.post1.dev1", UpdateKind::None},  // a dev release is never offered
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::update_kind(c.current, c.target, "pypi"), c.want) << c.current << " -> " << c.target;
    const deps::DepsCheck check{{{"pypi", "lib", "==1.0", "1.0.post1", {}}}, 1, 0, true};
    EXPECT_EQ(deps::suggested_upgrade(check, "pypi", "lib", "==1.0"),
              (deps::UpgradeSuggestion{"1.0.post1", UpdateKind::Patch, false}));
    // A fix released as a post-release is at or past every fix below it.
    deps::PackageCheck fixed{"pypi", "lib", "==1.0", "1.1", {}};
    // The higher of the two fixes is chosen, and it lies below the latest 1.1, so the offer stops
    // at 1.0.post1 as a Patch step.
    fixed.vulns = {{"PYSEC-1", "", "1.0.post1", deps::Severity::High}, {"PYSEC-2", "", "1.0", deps::Severity::Low}};
    EXPECT_EQ(deps::suggested_upgrade(deps::DepsCheck{{fixed}, 1, 0, true}, "pypi", "lib", "==1.0"),
              (deps::UpgradeSuggestion{"1.0.post1", UpdateKind::Patch, true}));
}

// A range's first version is its current one only when the range allows
// it: "<2" is not at 2, "!=1.4.9,>=1.4" not at 1.4.9.
TEST(UpdateKind, a_range_is_never_read_as_a_version_it_excludes) {
    // The place of an exclusion matters: !=1.4.9,>=1.4 starts with a version it rules out and
    // gives None, whereas >=1.4,!=1.4.9 starts at 1.4 and makes 1.5 a Minor step. A strict bound
    // such as >1.0 rules out its own version in the same way.
    const struct {
        const char* eco;
        const char* current;
        const char* target;
        UpdateKind want;
    } cases[] = {
        {"npm", "<2", "2.1.0", UpdateKind::None},
        {"npm", ">1.2.3", "1.3.0", UpdateKind::None},
        {"npm", "<1.0.0 || >=2.0.0", "2.0.1", UpdateKind::None},
        {"pypi", "!=1.4.9,>=1.4", "1.5", UpdateKind::None},
        {"pypi", "<2", "2.0", UpdateKind::None},
        {"pypi", ">1.0", "1.1", UpdateKind::None},
        {"npm", "^1.2.3", "1.3.0", UpdateKind::Minor},
        {"npm", ">=1.4 <2", "2.0.0", UpdateKind::Major},
        {"pypi", ">=1.4,!=1.4.9", "1.5", UpdateKind::Minor},
        {"pypi", "~=1.4", "2.0", UpdateKind::Major},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::update_kind(c.current, c.target, c.eco), c.want) << c.eco << " " << c.current << " -> " << c.target;
}

TEST(UpgradeSuggestion, offers_the_release_of_a_prerelease_and_nothing_older_than_an_epoch) {
    deps::PackageCheck rc{"npm", "lib", "2.0.0-rc.1", "2.0.0", {}};
    deps::PackageCheck epoch{"pypi", "lib", "1!1.0", "2.0", {}};
    const deps::DepsCheck check{{rc, epoch}, 1, 0, true};
    EXPECT_EQ(deps::suggested_upgrade(check, "npm", "lib", "2.0.0-rc.1"),
              (deps::UpgradeSuggestion{"2.0.0", UpdateKind::Major, false}));
    EXPECT_EQ(deps::suggested_upgrade(check, "pypi", "lib", "1!1.0"), std::nullopt);
}

namespace {

// Builds a check with one npm package named lib and one High advisory for each element of fixes,
// numbered from GHSA-0 so that the ids differ. An empty vector gives a package without advisories.
deps::DepsCheck check_of(std::string checked, std::string latest, std::vector<std::string> fixes) {
    deps::PackageCheck entry{"npm", "lib", std::move(checked), std::move(latest), {}};
    for (std::size_t i = 0; i < fixes.size(); ++i)
        entry.vulns.push_back({"GHSA-" + std::to_string(i), "", fixes[i], deps::Severity::High});
    return {{entry}, 1, 0, true};
}

}  // namespace

// The highest fix is offered when the latest release reaches it: with fixes 1.2.5 and 1.3.1 and
// latest 1.4.0 the answer is 1.3.1, because 1.2.5 would leave an advisory open. Advisories count
// only while the manifest still holds the requirement that was checked. Once ^1.2.3 has become
// ^1.3.0, the fixes are set aside and the latest is offered with the flag false.
TEST(UpgradeSuggestion, prefers_the_smallest_step_that_fixes_everything_known) {
    using S = deps::UpgradeSuggestion;
    const struct {
        const char* name;
        deps::DepsCheck check;
        const char* current;
        std::optional<S> want;
    } cases[] = {
        {"fix below latest", check_of("^1.2.3", "1.4.0", {"1.2.5"}), "^1.2.3", S{"1.2.5", UpdateKind::Patch, true}},
        {"highest of the fixes", check_of("^1.2.3", "1.4.0", {"1.2.5", "", "1.3.1"}), "^1.2.3",
         S{"1.3.1", UpdateKind::Minor, true}},
        // The fix is not released yet: the latest is offered, and it is no fix.
        {"fix above latest", check_of("^1.2.3", "1.4.0", {"2.0.1"}), "^1.2.3", S{"1.4.0", UpdateKind::Minor, false}},
        {"fix without latest", check_of("^1.2.3", "", {"1.2.5"}), "^1.2.3", S{"1.2.5", UpdateKind::Patch, true}},
        {"manifest changed since", check_of("^1.2.3", "1.4.0", {"1.2.5"}), "^1.3.0",
         S{"1.4.0", UpdateKind::Minor, false}},
        {"already latest", check_of("^1.4.0", "1.4.0", {}), "^1.4.0", std::nullopt},
        {"nothing known", check_of("^1.4.0", "", {}), "^1.4.0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::suggested_upgrade(c.check, "npm", "lib", c.current), c.want) << c.name;
    EXPECT_EQ(deps::suggested_upgrade(std::nullopt, "npm", "lib", "^1.0.0"), std::nullopt);
    // The lookup needs both ecosystem and name to match: lib was recorded for npm, so asking for
    // it on PyPI finds nothing.
    EXPECT_EQ(deps::suggested_upgrade(check_of("^1.0.0", "2.0.0", {}), "pypi", "lib", "^1.0.0"), std::nullopt);
}
