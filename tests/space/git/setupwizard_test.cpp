/*
 * Draws the set-up wizard on a test screen and presses its buttons by their text, then checks the
 * words shown, the wizard's state and the requests it raised. The screen only collects those
 * requests, so each test plays the runner itself by handing in a computer check or a set-up
 * answer. A test usually brings a wizard to the page it needs first and then moves it into the
 * screen, after which the screen's copy is the one to change and read. A change made straight on
 * that copy shows only after a redraw.
 */
#include "space/git/sheets.h"

#include <gtest/gtest.h>

#include "tests/space/views/screen.h"

namespace git {
namespace {

git::InstallRules linux_rules() {
    // Both strings are ignored and the answer is Yes, so a found version such as 20.19.2 passes
    // just as 22.3.0 does. What the tests vary is whether a runtime is there at all.
    return {git::SetupSystem::Linux, [](std::string_view, std::string_view) { return git::VersionFit::Yes; }};
}

// Each pair is a runtime's number and the version found. The texts the tests expect show 0 as Node
// and 7 as pnpm. A runtime counts as not there both when its number is left out and when its
// version is nullopt.
git::ComputerCheck computer_with(std::vector<std::pair<std::uint8_t, std::optional<std::string>>> runtimes) {
    git::ComputerCheck check;
    check.runtimes = std::move(runtimes);
    check.online = true;
    return check;
}

// The window with the wizard in its slot, as the App fills it: the wizard
// lives in `setup_wizard`, what it raises is kept in order.
struct WizardScreen : views::test::Screen {
    // The sheet gets the optional itself and can empty it, as Skip does. Check that it holds a
    // wizard before calling wizard(), which dereferences it unchecked.
    std::optional<git::SetupWizard> setup_wizard;
    std::vector<git::WizardRequest> raised;  // what the wizard raised, in order
    explicit WizardScreen(git::SetupWizard wizard) : setup_wizard(std::move(wizard)) {
        input.space.emplace();
        // The callback keeps a pointer to this screen, so the screen must stay where it was built:
        // a copy or a moved one would still draw the old object's wizard.
        input.wizard = [this](quorl::Ctx& ctx, float width, float height, std::vector<views::OverlayAction>&) {
            return git::setup_wizard_sheet(ctx, setup_wizard, width, height, [this](git::WizardRequests requests) {
                for (git::WizardRequest& one : requests) raised.push_back(std::move(one));
            });
        };
    }
    git::SetupWizard& wizard() { return *setup_wizard; }
    // A few frames: the running page's spinner never lets the overlay rest.
    void show() {
        for (int i = 0; i < 12; ++i) {
            overlay.dirty = true;
            frame();
        }
    }
    void redraw() { show(); }
    // False means the text was not on screen and nothing was clicked. True says only that a click
    // was made there: a button that is off still gives true, so tests must look at the requests or
    // the page to learn whether it did anything.
    bool press(std::string_view text) {
        const auto at = where(text);
        if (!at) return false;
        click(at->first, at->second);
        show();
        return true;
    }
    // Reading also empties the list, so a second call sees only what was raised since the first.
    std::vector<git::WizardRequest> requests() { return std::exchange(raised, {}); }
};

template <class T>
bool has(const std::vector<git::WizardRequest>& requests) {
    // Calling this on s.requests() directly throws the whole list away afterwards. A test that
    // also wants a request's contents or the count keeps the vector in a local first.
    for (const auto& r : requests)
        if (std::holds_alternative<T>(r)) return true;
    return false;
}

// The technical wording has its questions on one page, so a single press_next from here reaches
// the summary. The plain wording needs a press for each page.
git::SetupWizard technical_wizard() {
    return git::open_new_project_wizard("/nowhere/shop", true, {true, git::WordingSetting::technical}, linux_rules());
}

}  // namespace

TEST(SetupWizardView, stop_and_remove_while_running_keeps_the_wizard_until_the_cancelled_result) {
    git::SetupWizard wizard = technical_wizard();
    // Takes whatever is raised before the screen exists, so the screen's own list starts empty and
    // holds only what the presses below cause.
    git::WizardRequests ignored;
    git::press_next(wizard, ignored);
    // The check has to come before press_install: it reports both Node and pnpm as found, which is
    // what lets the run start.
    git::apply_computer_check(wizard, computer_with({{0, "22.3.0"}, {7, "9.15.4"}}));
    git::press_install(wizard, ignored);
    WizardScreen s(std::move(wizard));
    s.show();
    EXPECT_TRUE(s.shows("Making shop"));
    ASSERT_TRUE(s.press("Cancel"));
    EXPECT_TRUE(s.shows("Stop and remove what was made?"));
    ASSERT_TRUE(s.press("Stop and remove"));
    EXPECT_TRUE(has<git::wizard_request::StopSetupAndRemove>(s.requests()));
    ASSERT_TRUE(s.setup_wizard) << "the wizard waits for the runner to stop and remove";
    EXPECT_FALSE(s.shows("Stop and remove what was made?"));

    // A plain failure keeps it open; only the cancelled result closes it.
    const git::SetupAnswer failed{1, std::nullopt, git::SetupResult{git::SetupFailed{"exit 1", 1, false, std::nullopt}}};
    // The return value tells the caller whether to close the wizard. Both answers carry a
    // SetupFailed for the same step, whose 1 picks steps[1] for the failure text; the flag after
    // it is false for the plain failure and true for the cancelled one.
    EXPECT_FALSE(git::apply_setup_event(s.wizard(), failed, 0));
    s.redraw();
    EXPECT_TRUE(s.shows("Failed: " + s.wizard().run->job.steps[1].label));
    const git::SetupAnswer cancelled{1, std::nullopt, git::SetupResult{git::SetupFailed{"Cancelled.", 1, true, std::nullopt}}};
    EXPECT_TRUE(git::apply_setup_event(s.wizard(), cancelled, 0));
}

TEST(SetupWizardView, closing_the_dialog_during_a_run_asks_first_and_keep_going_hides_it) {
    git::SetupWizard wizard = technical_wizard();
    git::WizardRequests ignored;
    git::press_next(wizard, ignored);
    git::apply_computer_check(wizard, computer_with({{0, "22.3.0"}, {7, "9.15.4"}}));
    git::press_install(wizard, ignored);
    WizardScreen s(std::move(wizard));
    s.show();
    ASSERT_TRUE(s.press("Cancel"));
    ASSERT_TRUE(s.press("Keep going"));
    EXPECT_FALSE(s.shows("Stop and remove what was made?"));
    // Covers both presses: neither raising the question nor answering Keep going may send anything
    // to the runner.
    EXPECT_TRUE(s.requests().empty());
    EXPECT_TRUE(s.setup_wizard);
}

TEST(SetupWizardView, a_help_decide_answer_marks_what_it_applied_and_ignores_a_bold_key) {
    git::SetupWizard wizard =
        git::open_new_project_wizard("/nowhere/shop", true, {true, git::WordingSetting::plain}, linux_rules());
    // The first line is taken by the choice's label, with the words after the bar kept as the
    // reason. The second has its key wrapped in asterisks, so it matches no question and vite is
    // not applied: one answer is counted, not two.
    git::apply_help_decide_result(wizard.help, wizard.answers,
                                  "platform: Web | People use it in a browser.\n- **framework**: vite");
    WizardScreen s(std::move(wizard));
    s.show();
    EXPECT_TRUE(s.shows("Suggested: People use it in a browser."));
    EXPECT_TRUE(s.shows("1 answers suggested: each one is marked, and you can change it."));
    EXPECT_EQ(git::first_answer(s.wizard().answers, "framework"), "next") << "the bold key named no question";
}

TEST(SetupWizardView, a_missing_runtime_on_linux_keeps_install_and_create_off) {
    git::SetupWizard wizard = technical_wizard();
    git::WizardRequests ignored;
    git::press_next(wizard, ignored);
    // Node's number 0 is left out while pnpm is there, so Node alone holds the install back.
    git::apply_computer_check(wizard, computer_with({{7, "9.15.4"}}));
    WizardScreen s(std::move(wizard));
    s.show();
    EXPECT_TRUE(s.shows("Node 22 is missing: install it, then Check again"));
    ASSERT_TRUE(s.press("Install & create"));
    EXPECT_FALSE(has<git::wizard_request::StartSetup>(s.requests()));
    // The press above found the button, yet the wizard has not moved on to a run.
    EXPECT_EQ(s.wizard().page, git::WizardPage::summary);

    ASSERT_TRUE(s.press("Check again"));
    EXPECT_TRUE(has<git::wizard_request::CheckComputer>(s.requests()));
    EXPECT_TRUE(s.shows("Looking at what this computer has\xE2\x80\xA6"));
}

TEST(SetupWizardView, skip_on_a_new_project_makes_the_bare_folder_and_closes) {
    WizardScreen s(git::open_new_project_wizard("/nowhere/shop", false, {true, git::WordingSetting::unset},
                                                linux_rules()));
    s.show();
    EXPECT_TRUE(s.shows("How do you want to set up projects?"));
    EXPECT_TRUE(s.shows("Don't show again"));
    ASSERT_TRUE(s.press("Skip"));
    // Kept in a local because the count and the folder are both read, and the list is emptied by
    // the call.
    const auto requests = s.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<git::wizard_request::CreateWithoutStack>(requests[0]).folder, "/nowhere/shop");
    EXPECT_FALSE(s.setup_wizard);
}

}  // namespace git

namespace git {
namespace {

git::ComputerCheck node_without_pnpm(std::vector<std::string> tools) {
    // Here pnpm is listed with no version. The tools named by the caller decide the way out: npm
    // can stand in for it, while corepack gives a button that installs it.
    git::ComputerCheck check = computer_with({{0, "20.19.2"}, {7, std::nullopt}});
    check.tools = std::move(tools);
    return check;
}

// The plain wording's questions answered as recommended, on to the summary.
git::SetupWizard plain_wizard_on_summary() {
    git::SetupWizard wizard =
        git::open_new_project_wizard("/nowhere/shop", true, {true, git::WordingSetting::plain}, linux_rules());
    // The loop ends only because press_next moves on from each page. A page that held it back
    // would make the test hang.
    git::WizardRequests ignored;
    while (wizard.page != git::WizardPage::summary) git::press_next(wizard, ignored);
    return wizard;
}

}  // namespace

TEST(SetupWizardView, without_pnpm_the_recommended_path_makes_the_app_with_npm) {
    git::SetupWizard wizard = plain_wizard_on_summary();
    // The pnpm answer was only the recommended one, so the check may replace it with npm.
    git::apply_computer_check(wizard, node_without_pnpm({"npm"}));
    WizardScreen s(std::move(wizard));
    s.show();
    EXPECT_TRUE(s.shows("Package manager"));
    EXPECT_FALSE(s.shows("pnpm is missing: install it with npm install -g pnpm, then Check again"));
    ASSERT_TRUE(s.press("Install & create"));
    const auto requests = s.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Points into the local vector above, which must outlive it.
    const auto* start = std::get_if<git::wizard_request::StartSetup>(&requests.front());
    ASSERT_NE(start, nullptr) << "Install & create stayed off";
    EXPECT_EQ(start->job.plan.package_manager, "npm");
    // A search for npm alone would prove nothing, since it is also found inside pnpm. Hence the
    // whole option is looked for here, and pnpm is ruled out separately below.
    EXPECT_NE(start->job.plan.scaffold_command.find("--use-npm"), std::string::npos) << start->job.plan.scaffold_command;
    EXPECT_EQ(start->job.plan.scaffold_command.find("pnpm"), std::string::npos) << start->job.plan.scaffold_command;
}

TEST(SetupWizardView, picking_pnpm_on_the_summary_names_its_install_and_holds_through_a_new_check) {
    git::SetupWizard wizard = plain_wizard_on_summary();
    git::apply_computer_check(wizard, node_without_pnpm({"npm"}));
    WizardScreen s(std::move(wizard));
    s.show();
    // The check has already put npm in place, so this press makes pnpm the user's own choice and
    // turns the install off again.
    ASSERT_TRUE(s.press("pnpm"));
    EXPECT_EQ(git::first_answer(s.wizard().answers, "package_manager"), "pnpm");
    EXPECT_TRUE(s.shows("pnpm is missing: install it with npm install -g pnpm, then Check again"));
    ASSERT_TRUE(s.press("Install & create"));
    EXPECT_FALSE(has<git::wizard_request::StartSetup>(s.requests()));
    // The user's pick outlives the next check.
    git::apply_computer_check(s.wizard(), node_without_pnpm({"npm"}));
    EXPECT_EQ(git::first_answer(s.wizard().answers, "package_manager"), "pnpm");
    s.redraw();
    ASSERT_TRUE(s.press("npm"));
    // No value means nothing stands in the way of the install: npm is there, and it is now the one
    // picked.
    EXPECT_EQ(git::install_problem(s.wizard()), std::nullopt);
}

TEST(SetupWizardView, a_technical_pick_of_pnpm_is_kept_when_the_check_finds_only_npm) {
    git::SetupWizard wizard = technical_wizard();
    WizardScreen s(std::move(wizard));
    s.input.client_height = 4000;  // every question of the one page in view
    s.show();
    ASSERT_TRUE(s.press("Customize"));
    // The answer is pnpm from the start, so the test goes to npm and back. The value ends up the
    // same but is now a pick, which the check must leave alone, unlike the recommended pnpm that
    // gives way to npm.
    ASSERT_TRUE(s.press("npm"));
    ASSERT_TRUE(s.press("pnpm"));
    git::WizardRequests ignored;
    git::press_next(s.wizard(), ignored);
    git::apply_computer_check(s.wizard(), node_without_pnpm({"npm"}));
    EXPECT_EQ(git::first_answer(s.wizard().answers, "package_manager"), "pnpm");
}

TEST(SetupWizardView, corepack_is_offered_as_a_button_that_runs_it_and_checks_again) {
    git::SetupWizard wizard = plain_wizard_on_summary();
    git::apply_computer_check(wizard, node_without_pnpm({"corepack"}));
    WizardScreen s(std::move(wizard));
    s.show();
    EXPECT_FALSE(s.shows("Package manager")) << "npm is not there to stand in";
    EXPECT_TRUE(s.shows("pnpm is missing: run corepack enable pnpm, then Check again"));
    ASSERT_TRUE(s.press("Run corepack enable pnpm"));
    const auto requests = s.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto* run = std::get_if<git::wizard_request::RunInstall>(&requests.front());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->command, "corepack enable pnpm");
    // The wizard goes back to waiting for a check at once, just as after Check again, and stays
    // there until the next apply_computer_check.
    EXPECT_TRUE(s.shows("Looking at what this computer has\xE2\x80\xA6"));

    // The command failed: the check that follows says why, and the button stays.
    git::ComputerCheck after = node_without_pnpm({"corepack"});
    // The reason for a failed install comes in with the next computer check, next to the runtimes
    // it found.
    after.install_failure = "corepack failed (exit code 1): EACCES: permission denied, symlink";
    git::apply_computer_check(s.wizard(), after);
    s.redraw();
    EXPECT_TRUE(s.shows("The install did not finish"));
    EXPECT_TRUE(s.shows("corepack failed (exit code 1): EACCES: permission denied, symlink"));
    EXPECT_TRUE(s.shows("Run corepack enable pnpm"));

    // It worked: pnpm is found and Install & create starts the set-up.
    git::apply_computer_check(s.wizard(), computer_with({{0, "20.19.2"}, {7, "9.15.4"}}));
    s.redraw();
    EXPECT_FALSE(s.shows("Run corepack enable pnpm"));
    ASSERT_TRUE(s.press("Install & create"));
    EXPECT_TRUE(has<git::wizard_request::StartSetup>(s.requests()));
}

}  // namespace git
