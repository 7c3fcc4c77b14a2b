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
    for (const auto& c : cases) EXPECT_EQ(deps::update_kind(c.current, c.target), c.want) << c.current << " -> " << c.target;
}

namespace {

deps::DepsCheck check_of(std::string checked, std::string latest, std::vector<std::string> fixes) {
    deps::PackageCheck entry{"npm", "lib", std::move(checked), std::move(latest), {}};
    for (std::size_t i = 0; i < fixes.size(); ++i)
        entry.vulns.push_back({"GHSA-" + std::to_string(i), "", fixes[i], deps::Severity::High});
    return {{entry}, 1, 0, true};
}

}  // namespace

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
    EXPECT_EQ(deps::suggested_upgrade(check_of("^1.0.0", "2.0.0", {}), "pypi", "lib", "^1.0.0"), std::nullopt);
}
