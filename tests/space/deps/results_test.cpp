/*
 * Checks how results are stored and put into words: the licence report kept beside the package
 * list, and the toasts for a finished check and a finished job. Toasts are compared as a whole, so
 * a changed word or level fails.
 */
#include "space/deps/results.h"

#include <gtest/gtest.h>

using core::Toast;
using core::ToastLevel;

TEST(DependencyList, a_new_list_keeps_the_licence_report_and_a_report_before_any_list_is_dropped) {
    std::optional<deps::DependencyList> stored;
    EXPECT_FALSE(deps::apply_licence_report(stored, {{{"left-pad", "MIT"}}}));
    EXPECT_FALSE(stored);
    deps::replace_dependency_list(stored, deps::DependencyList{{"left-pad"}, std::nullopt});
    EXPECT_TRUE(deps::apply_licence_report(stored, {{{"left-pad", "MIT"}}}));
    // The new list comes without licences, yet the old report stays. It still has one entry while
    // the list now has two packages, so a report can lag behind its list.
    deps::replace_dependency_list(stored, deps::DependencyList{{"left-pad", "react"}, std::nullopt});
    ASSERT_TRUE(stored && stored->licences);
    EXPECT_EQ(stored->licences->licences.size(), 1u);
    EXPECT_EQ(stored->packages.size(), 2u);
}

TEST(DependencyCheck, tells_what_was_left_unchecked) {
    using Outcome = std::expected<deps::CheckSummary, std::string>;
    // No package unanswered and OSV reached: there is nothing to tell, hence no toast.
    EXPECT_EQ(deps::dependency_check_toast(Outcome(deps::CheckSummary{0, true})), std::nullopt);
    EXPECT_EQ(deps::dependency_check_toast(Outcome(std::unexpected("offline"))),
              (Toast{"The dependencies were not checked", "offline", ToastLevel::Error}));
    EXPECT_EQ(deps::dependency_check_toast(Outcome(deps::CheckSummary{3, true})),
              (Toast{"Checked, in part", "3 of the packages got no answer from their registry.", ToastLevel::Warning}));
    // Both gaps must share one toast, joined by a semicolon.
    auto both = deps::dependency_check_toast(Outcome(deps::CheckSummary{2, false}));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->detail, "2 of the packages got no answer from their registry; OSV did not answer, so "
                            "vulnerabilities were not checked.");
}

TEST(DependencyUpdate, each_job_and_outcome_has_its_toast) {
    using deps::UpdateJob;
    using deps::UpdateOutcome;
    struct Case {
        UpdateJob job;
        UpdateOutcome outcome;
        Toast toast;
    };
    // A rollback has an outcome of its own for files that are back while the reinstall failed,
    // shown as a warning. Only the update texts offer a rollback.
    const Case cases[] = {
        {UpdateJob::Install, UpdateOutcome::Succeeded, {"vite installed", "The project is read again.", ToastLevel::Success}},
        {UpdateJob::Install, UpdateOutcome::Failed, {"vite was not installed", "Its log says why.", ToastLevel::Error}},
        {UpdateJob::Rollback, UpdateOutcome::Succeeded,
         {"vite rolled back", "Its files and packages are as before the update.", ToastLevel::Success}},
        {UpdateJob::Rollback, UpdateOutcome::FilesBackReinstallFailed,
         {"vite's files are back", "Installing them again failed: its log in the Dependencies modal says why.",
          ToastLevel::Warning}},
        {UpdateJob::Update, UpdateOutcome::Succeeded,
         {"vite updated", "Rollback puts its files back if something breaks.", ToastLevel::Success}},
        {UpdateJob::Update, UpdateOutcome::Failed,
         {"The update of vite failed", "Its log in the Dependencies modal says why. Rollback puts its files back.",
          ToastLevel::Error}},
    };
    for (const auto& c : cases) EXPECT_EQ(deps::update_finished_toast(c.job, c.outcome, "vite"), c.toast);
}
