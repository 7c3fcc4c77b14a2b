#include "space/git/wizard.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "tests/app/tempdir.h"

namespace {

git::InstallRules rules_of(git::SetupSystem system) {
    return {system, [](std::string_view, std::string_view) { return git::VersionFit::Yes; }};
}

// Node and pnpm are there, and the registry answers.
git::ComputerCheck ready_computer() {
    git::ComputerCheck check;
    check.runtimes = {{0, "22.3.0"}, {7, "9.15.4"}};
    check.online = true;
    return check;
}

template <class T>
bool asked(const git::WizardRequests& requests) {
    for (const auto& r : requests)
        if (std::holds_alternative<T>(r)) return true;
    return false;
}

git::SetupWizard on_summary(std::string folder, git::SetupSystem system = git::SetupSystem::Linux) {
    git::SetupWizard wizard = git::open_new_project_wizard(folder, true, {true, git::WordingSetting::technical},
                                                           rules_of(system));
    git::WizardRequests requests;
    git::press_next(wizard, requests);
    EXPECT_EQ(wizard.page, git::WizardPage::summary);
    EXPECT_TRUE(asked<git::wizard_request::CheckComputer>(requests));
    return wizard;
}

}  // namespace

TEST(SetupWizardOpening, an_unset_wording_begins_on_the_wording_page) {
    git::SetupWizard wizard =
        git::open_new_project_wizard("/p/shop", true, {true, git::WordingSetting::unset}, rules_of(git::SetupSystem::Linux));
    EXPECT_EQ(wizard.page, git::WizardPage::wording);
    EXPECT_TRUE(git::on_first_page(wizard));
    EXPECT_FALSE(git::back_shown(wizard));
    EXPECT_EQ(wizard.answers, git::default_setup_answers());

    git::WizardRequests requests;
    git::press_next(wizard, requests);  // the plain card is picked by default
    EXPECT_EQ(wizard.page, git::WizardPage::questions);
    EXPECT_FALSE(wizard.technical);
    ASSERT_EQ(requests.size(), 1u);
    const auto* saved = std::get_if<git::wizard_request::SaveSettings>(&requests[0]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->wording, git::WordingSetting::plain);
    // Not the first page any more, and Back leads to the wording page.
    EXPECT_FALSE(git::on_first_page(wizard));
    ASSERT_TRUE(git::back_shown(wizard));
    git::press_back(wizard);
    EXPECT_EQ(wizard.page, git::WizardPage::wording);
}

TEST(SetupWizardOpening, a_set_wording_begins_on_the_first_question_without_back) {
    git::SetupWizard wizard =
        git::open_setup_for_folder("/p/shop", {false, git::WordingSetting::plain}, rules_of(git::SetupSystem::Linux));
    EXPECT_EQ(wizard.page, git::WizardPage::questions);
    EXPECT_TRUE(wizard.existing_folder);
    EXPECT_FALSE(wizard.track_with_git);
    EXPECT_TRUE(git::on_first_page(wizard));
    EXPECT_FALSE(git::back_shown(wizard));
    EXPECT_FALSE(wizard.ask_setup_questions);
}

TEST(SetupWizardPages, plain_questions_come_one_at_a_time_then_the_summary) {
    git::SetupWizard wizard =
        git::open_new_project_wizard("/p/shop", true, {true, git::WordingSetting::plain}, rules_of(git::SetupSystem::Linux));
    const std::size_t pages = git::question_page_count(wizard);
    ASSERT_GT(pages, 1u);
    git::WizardRequests requests;
    for (std::size_t i = 1; i < pages; ++i) git::press_next(wizard, requests);
    EXPECT_EQ(wizard.question_index, pages - 1);
    EXPECT_EQ(wizard.page, git::WizardPage::questions);
    git::press_next(wizard, requests);
    EXPECT_EQ(wizard.page, git::WizardPage::summary);
    git::press_back(wizard);
    EXPECT_EQ(wizard.question_index, pages - 1);
}

TEST(SetupWizardInstall, stays_off_until_the_check_answers_online_with_nothing_missing) {
    git::SetupWizard wizard = on_summary("/p/shop");
    EXPECT_EQ(git::install_problem(wizard), "Looking at what this computer has\xE2\x80\xA6");
    git::WizardRequests requests;
    git::press_install(wizard, requests);
    EXPECT_TRUE(requests.empty());

    git::ComputerCheck offline = ready_computer();
    offline.online = false;
    git::apply_computer_check(wizard, offline);
    EXPECT_EQ(git::install_problem(wizard), "No internet connection: the scaffolder and the packages need it");

    git::ComputerCheck no_node = ready_computer();
    no_node.runtimes = {{7, "9.15.4"}};
    git::apply_computer_check(wizard, no_node);
    EXPECT_EQ(git::install_problem(wizard), "Node 22 is missing: install it, then Check again");

    git::apply_computer_check(wizard, ready_computer());
    EXPECT_EQ(git::install_problem(wizard), std::nullopt);
}

TEST(SetupWizardInstall, starts_the_job_with_what_the_folder_held_before) {
    TempDir dir;
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(dir.path / "keep.txt"), "x"));
    git::SetupWizard wizard = on_summary(core::path_to_utf8(dir.path));
    git::apply_computer_check(wizard, ready_computer());
    git::WizardRequests requests;
    git::press_install(wizard, requests);
    ASSERT_EQ(requests.size(), 1u);
    const auto* start = std::get_if<git::wizard_request::StartSetup>(&requests[0]);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->job.names_before, (std::vector<std::string>{"keep.txt"}));
    EXPECT_EQ(start->job.first_step, 0u);
    EXPECT_TRUE(start->job.track_with_git);
    EXPECT_EQ(wizard.page, git::WizardPage::running);

    git::SetupWizard fresh = on_summary(core::path_to_utf8(dir.path / "new"));
    git::apply_computer_check(fresh, ready_computer());
    requests.clear();
    git::press_install(fresh, requests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<git::wizard_request::StartSetup>(requests[0]).job.names_before, std::nullopt);
}

TEST(SetupWizardRun, stop_and_remove_while_running_closes_only_on_the_cancelled_result) {
    git::SetupWizard wizard = on_summary("/p/shop");
    git::apply_computer_check(wizard, ready_computer());
    git::WizardRequests requests;
    git::press_install(wizard, requests);
    EXPECT_FALSE(git::ask_to_close(wizard));
    EXPECT_TRUE(wizard.stop_confirmation);

    requests.clear();
    EXPECT_FALSE(git::stop_and_remove(wizard, requests));
    EXPECT_FALSE(wizard.stop_confirmation);
    EXPECT_TRUE(asked<git::wizard_request::StopSetupAndRemove>(requests));

    git::SetupAnswer line{1, git::SetupProgress{git::SetupLogLine{"working", git::kLogLine}}, std::nullopt};
    EXPECT_FALSE(git::apply_setup_event(wizard, line, 3600));
    EXPECT_EQ(wizard.run->log.count, 1);
    git::SetupAnswer cancelled{1, std::nullopt, git::SetupResult{git::SetupFailed{"Cancelled.", 2, true, std::nullopt}}};
    EXPECT_TRUE(git::apply_setup_event(wizard, cancelled, 3600));
}

TEST(SetupWizardRun, a_failure_stays_open_and_retry_resumes_at_the_failed_step) {
    git::SetupWizard wizard = on_summary("/p/shop");
    git::apply_computer_check(wizard, ready_computer());
    git::WizardRequests requests;
    git::press_install(wizard, requests);
    wizard.stop_confirmation = true;
    git::SetupAnswer step{1, git::SetupProgress{git::StepStarted{2}}, std::nullopt};
    EXPECT_FALSE(git::apply_setup_event(wizard, step, 0));
    git::SetupAnswer failed{1, std::nullopt, git::SetupResult{git::SetupFailed{"exit 3", 2, false, std::vector<std::string>{"notes.txt"}}}};
    EXPECT_FALSE(git::apply_setup_event(wizard, failed, 0));
    EXPECT_EQ(wizard.run->failure, "exit 3");
    EXPECT_FALSE(wizard.stop_confirmation);

    requests.clear();
    git::press_retry(wizard, requests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<git::wizard_request::StartSetup>(requests[0]).job.first_step, 2u);
    EXPECT_EQ(std::get<git::wizard_request::StartSetup>(requests[0]).job.names_before,
              (std::vector<std::string>{"notes.txt"}))
        << "the retry keeps what the folder held before the first run";
    EXPECT_FALSE(wizard.run->failure);

    // Failed again: Stop and remove closes at once and removes in the background.
    EXPECT_FALSE(git::apply_setup_event(wizard, failed, 0));
    requests.clear();
    EXPECT_TRUE(git::stop_and_remove(wizard, requests));
    EXPECT_TRUE(asked<git::wizard_request::RemoveWhatWasMade>(requests));
}

TEST(SetupWizardSkip, leaves_an_existing_folder_or_makes_a_bare_new_one) {
    git::WizardRequests requests;
    git::SetupWizard existing =
        git::open_setup_for_folder("/p/empty", {true, git::WordingSetting::plain}, rules_of(git::SetupSystem::Linux));
    git::press_skip(existing, requests);
    git::SetupWizard fresh =
        git::open_new_project_wizard("/p/new", true, {true, git::WordingSetting::plain}, rules_of(git::SetupSystem::Linux));
    git::press_skip(fresh, requests);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(std::get<git::wizard_request::SkipSetup>(requests[0]).folder, "/p/empty");
    const auto& bare = std::get<git::wizard_request::CreateWithoutStack>(requests[1]);
    EXPECT_EQ(bare.folder, "/p/new");
    EXPECT_TRUE(bare.track_with_git);
}
