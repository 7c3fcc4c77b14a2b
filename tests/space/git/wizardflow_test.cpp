// The set-up wizard's flow over Git's record with a test host: what opens
// it, what closes it, and what its reports hand it.
#include "space/git/wizardflow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/tempdir.h"

namespace git {
namespace {

// Node and pnpm are there, and the registry answers.
ComputerCheck ready_computer() {
    ComputerCheck check;
    check.runtimes = {{0, "22.3.0"}, {7, "9.15.4"}};
    check.online = true;
    return check;
}

// Git's record and a host that keeps what the flow asked of the window.
struct Flow {
    GitState git;
    std::vector<bool> modal;  // each change of the window's modality, in order
    std::vector<std::string> opened;  // projects opened
    WizardHost host;
    Flow() {
        host.settings = [] { return WizardSettings{true, WordingSetting::technical}; };
        host.install_rules = [] {
            return InstallRules{SetupSystem::Linux, [](std::string_view, std::string_view) { return VersionFit::Yes; }};
        };
        host.local_seconds_of_day = [] { return 0.0; };
        host.modal = [this](bool open) { modal.push_back(open); };
        host.redraw = [] {};
        host.repaint = [] {};
        host.start.open_project = [this](std::string_view folder) { opened.emplace_back(folder); };
        host.start.project_folder = [] { return std::optional<std::string>(); };
        host.start.toast = [](core::Toast) {};
        host.start.repaint = [] {};
    }
};

TEST(WizardFlow, the_window_is_modal_from_the_wizards_opening_until_its_cancelled_set_up_closes_it) {
    Flow f;
    create_new_project(f.git, "/nowhere/shop", true, true, f.host);
    ASSERT_TRUE(f.git.wizard);
    EXPECT_EQ(f.modal, std::vector<bool>{true});
    EXPECT_TRUE(f.opened.empty()) << "the folder is made by the set-up, not now";

    WizardRequests requests;
    press_next(*f.git.wizard, requests);
    apply_computer_check(*f.git.wizard, ready_computer());
    press_install(*f.git.wizard, requests);
    EXPECT_FALSE(ask_to_close(*f.git.wizard));
    EXPECT_FALSE(stop_and_remove(*f.git.wizard, requests));

    Event line = SetupAnswer{f.git.start.setup.job, SetupProgress{SetupLogLine{"working", kLogLine}}, std::nullopt};
    EXPECT_FALSE(apply_wizard_event(f.git, line, f.host)) << "the set-up's own handling follows";
    EXPECT_TRUE(f.git.wizard);
    Event cancelled = SetupAnswer{f.git.start.setup.job, std::nullopt,
                                  SetupResult{SetupFailed{"Cancelled.", 2, true, std::nullopt}}};
    EXPECT_FALSE(apply_wizard_event(f.git, cancelled, f.host));
    EXPECT_FALSE(f.git.wizard);
    EXPECT_EQ(f.modal, (std::vector<bool>{true, false}));
}

TEST(WizardFlow, a_bare_new_project_is_made_and_opened_without_a_wizard) {
    TempDir dir;
    Flow f;
    const std::string folder = dir.file("shop");
    create_new_project(f.git, folder, false, false, f.host);
    EXPECT_FALSE(f.git.wizard);
    EXPECT_TRUE(f.modal.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "shop"));
    EXPECT_EQ(f.opened, std::vector<std::string>{folder});
}

TEST(WizardFlow, a_computer_check_waits_in_the_set_up_record_until_the_open_wizard_takes_it) {
    Flow f;
    create_new_project(f.git, "/nowhere/shop", true, true, f.host);
    ASSERT_TRUE(f.git.wizard);
    WizardRequests requests;
    press_next(*f.git.wizard, requests);
    const std::optional<std::string> before = install_problem(*f.git.wizard);
    ASSERT_TRUE(before) << "nothing installs before the computer was checked";

    f.host.actions.setup.repaint = [] {};
    Event checked = ComputerChecked{ready_computer()};
    EXPECT_TRUE(apply_wizard_event(f.git, checked, f.host));
    EXPECT_FALSE(f.git.start.setup.computer_check) << "handed on to the wizard";
    EXPECT_FALSE(install_problem(*f.git.wizard));
}

}  // namespace
}  // namespace git
