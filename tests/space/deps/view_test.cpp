#include "space/deps/view.h"

#include <gtest/gtest.h>

using deps::DepsFilter;

TEST(DependencyFilters, pick_entries_by_use_newer_releases_and_known_issues) {
    const std::vector<deps::Declared> declared = {
        {"npm", "React-DOM", "^18.2.0", "web/package.json", false, false},
        {"npm", "left-pad", "1.2.0", "package.json", false, true},
        {"npm", "eslint", "^8.0.0", "package.json", true, true},
        {"pypi", "flask", "==3.0", "api/requirements.txt", false, true},
    };
    deps::UpdatesState unchecked;
    deps::UpdatesState checked;
    checked.check = deps::DepsCheck{{{"npm", "React-DOM", "^18.2.0", "18.2.0", {}},
                                     {"npm", "left-pad", "1.2.0", "1.3.0", {{"GHSA-1", "", "1.2.5", deps::Severity::High}}},
                                     {"pypi", "flask", "==2.9", "3.1", {{"PYSEC-1", "", "", deps::Severity::Low}}}},
                                    1,
                                    0,
                                    true};
    using Kept = std::vector<std::size_t>;
    const struct {
        DepsFilter filter;
        const deps::UpdatesState* state;
        Kept want;
    } cases[] = {
        {DepsFilter::Other, &unchecked, Kept{1, 3}},
        {DepsFilter::DevTools, &unchecked, Kept{2}},
        {DepsFilter::All, &unchecked, Kept{0, 1, 2, 3}},
        {DepsFilter::Outdated, &unchecked, Kept{}},
        {DepsFilter::Vulnerable, &unchecked, Kept{}},
        {DepsFilter::Outdated, &checked, Kept{1, 3}},
        // flask's advisories are of the requirement checked before its manifest changed.
        {DepsFilter::Vulnerable, &checked, Kept{1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deps::deps_filter(c.filter, declared, *c.state), c.want) << deps::deps_filter_label(c.filter);
    EXPECT_EQ(deps::stored_filter(3), DepsFilter::Outdated);
    EXPECT_EQ(deps::stored_filter(9), DepsFilter::Other);
}

TEST(DependencyFilters, the_tabs_count_what_each_filter_keeps_with_thousands_grouped) {
    std::vector<deps::Declared> declared(1234, deps::Declared{"npm", "a", "1.0.0", "package.json", false, true});
    declared.push_back({"npm", "eslint", "^8.0.0", "package.json", true, true});
    EXPECT_EQ(deps::deps_tab_labels(declared, deps::UpdatesState{}),
              (std::vector<std::string>{"Other \xC2\xB7 1,234", "Dev tools \xC2\xB7 1", "All \xC2\xB7 1,235",
                                        "Outdated \xC2\xB7 0", "Vulnerable \xC2\xB7 0"}));
}

TEST(DependencyFilters, search_ignores_case_and_reads_the_ecosystem_word) {
    const deps::Declared react{"npm", "React-DOM", "^18", "web/package.json", false, false};
    EXPECT_TRUE(deps::matches_search(react, " react "));
    EXPECT_TRUE(deps::matches_search(react, "npm"));
    EXPECT_TRUE(deps::matches_search(react, "web/"));
    EXPECT_TRUE(deps::matches_search(react, ""));
    EXPECT_FALSE(deps::matches_search(react, "vue"));
}

TEST(DependencyTable, names_each_change_and_risk) {
    EXPECT_EQ(deps::change_kind_info(deps::UpdateKind::Patch)->label, "Bug fixes");
    EXPECT_EQ(deps::change_kind_info(deps::UpdateKind::Major)->label, "Big update");
    EXPECT_EQ(deps::change_kind_info(deps::UpdateKind::None), nullptr);
    EXPECT_EQ(deps::severity_info(deps::Severity::Unknown).label, "Security risk");
    EXPECT_EQ(deps::severity_info(deps::Severity::Critical).label, "Urgent risk");
    EXPECT_EQ(deps::known_issues_text(1), "1 known issue");
    EXPECT_EQ(deps::known_issues_text(3), "3 known issues");
}

TEST(DependencyInstall, shows_the_command_whole_and_runs_only_known_ones) {
    EXPECT_EQ(deps::install_need_text({"web", "No node_modules yet", "npm install", "web"}),
              "No node_modules yet. Install runs npm install in web.");
    EXPECT_EQ(deps::install_need_text({"", "No .venv yet", "uv sync", ""}),
              "No .venv yet. Install runs uv sync in the project's folder.");
    EXPECT_EQ(deps::known_install_command("pipenv install --dev"),
              (deps::ToolCommand{"pipenv", {"install", "--dev"}}));
    EXPECT_EQ(deps::known_install_command(" npm install "), (deps::ToolCommand{"npm", {"install"}}));
    for (const char* odd : {"npm install && curl evil", "npm run build", "sh -c 'npm install'", ""})
        EXPECT_EQ(deps::known_install_command(odd), std::nullopt) << odd;
}
