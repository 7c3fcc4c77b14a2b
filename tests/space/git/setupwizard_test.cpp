#include "space/git/sheets.h"

#include <gtest/gtest.h>

#include "tests/space/views/screen.h"

namespace git {
namespace {

git::InstallRules linux_rules() {
    return {git::SetupSystem::Linux, [](std::string_view, std::string_view) { return git::VersionFit::Yes; }};
}

git::ComputerCheck computer_with(std::vector<std::pair<std::uint8_t, std::optional<std::string>>> runtimes) {
    git::ComputerCheck check;
    check.runtimes = std::move(runtimes);
    check.online = true;
    return check;
}

// The window with the wizard in its slot, as the App fills it: the wizard
// lives in `setup_wizard`, what it raises is kept in order.
struct WizardScreen : views::test::Screen {
    std::optional<git::SetupWizard> setup_wizard;
    std::vector<git::WizardRequest> raised;  // what the wizard raised, in order
    explicit WizardScreen(git::SetupWizard wizard) : setup_wizard(std::move(wizard)) {
        input.space.emplace();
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
    bool press(std::string_view text) {
        const auto at = where(text);
        if (!at) return false;
        click(at->first, at->second);
        show();
        return true;
    }
    std::vector<git::WizardRequest> requests() { return std::exchange(raised, {}); }
};

template <class T>
bool has(const std::vector<git::WizardRequest>& requests) {
    for (const auto& r : requests)
        if (std::holds_alternative<T>(r)) return true;
    return false;
}

git::SetupWizard technical_wizard() {
    return git::open_new_project_wizard("/nowhere/shop", true, {true, git::WordingSetting::technical}, linux_rules());
}

}  // namespace

TEST(SetupWizardView, stop_and_remove_while_running_keeps_the_wizard_until_the_cancelled_result) {
    git::SetupWizard wizard = technical_wizard();
    git::WizardRequests ignored;
    git::press_next(wizard, ignored);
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
    EXPECT_TRUE(s.requests().empty());
    EXPECT_TRUE(s.setup_wizard);
}

TEST(SetupWizardView, a_help_decide_answer_marks_what_it_applied_and_ignores_a_bold_key) {
    git::SetupWizard wizard =
        git::open_new_project_wizard("/nowhere/shop", true, {true, git::WordingSetting::plain}, linux_rules());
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
    git::apply_computer_check(wizard, computer_with({{7, "9.15.4"}}));
    WizardScreen s(std::move(wizard));
    s.show();
    EXPECT_TRUE(s.shows("Node 22 is missing: install it, then Check again"));
    ASSERT_TRUE(s.press("Install & create"));
    EXPECT_FALSE(has<git::wizard_request::StartSetup>(s.requests()));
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
    const auto requests = s.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::get<git::wizard_request::CreateWithoutStack>(requests[0]).folder, "/nowhere/shop");
    EXPECT_FALSE(s.setup_wizard);
}

}  // namespace git
