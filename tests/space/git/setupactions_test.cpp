#include "space/git/setupactions.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "space/git/helpdecide.h"
#include "tests/app/tempdir.h"

namespace {

// A host that starts no thread of its own and records what it was asked.
struct Recorded {
    std::vector<core::Toast> toasts;
    std::vector<git::SaveSetupSettings> saved;
    int rescans = 0;
    int repaints = 0;
    std::optional<std::string> claude;
    git::SetupActionsHost host;
    explicit Recorded(std::string open_folder = {}) {
        host.setup.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        host.setup.repaint = [this] { ++repaints; };
        host.setup.is_open_project = [open_folder](std::string_view folder) { return folder == open_folder; };
        host.setup.rescan = [this] { ++rescans; };
        host.setup.post = [](git::SetupAnswer) { return true; };
        host.save_settings = [this](const git::SaveSetupSettings& s) { saved.push_back(s); };
        host.check_computer = [] { return false; };
        host.claude = [this] { return claude; };
        host.claude_key = [] { return std::optional<std::string>(); };
        host.post_help = [](git::HelpDecideReport) { return true; };
    }
};

}  // namespace

TEST(SetupActions, asking_without_claude_code_only_says_so) {
    Recorded r;
    git::SetupJobs setup;
    git::setup_action(setup, git::AskHelpDecide{"a shop"}, r.host);
    ASSERT_TRUE(setup.help_outcome);
    EXPECT_EQ(setup.help_outcome->error(), git::kClaudeNotInstalled);
    EXPECT_FALSE(setup.help.stop);
    EXPECT_EQ(r.repaints, 1);

    // Stop with no run changes nothing but the run number.
    git::setup_action(setup, git::StopHelpDecide{}, r.host);
    EXPECT_FALSE(setup.help.stop);
    EXPECT_TRUE(r.toasts.empty());
}

TEST(SetupActions, skip_saves_the_folder_as_skipped_and_refreshes_the_open_project) {
    TempDir dir;
    const std::string folder = dir.file("shop");
    Recorded r(folder);
    git::SetupJobs setup;
    git::setup_action(setup, git::SkipSetup{folder}, r.host);
    auto text = core::read_file(dir.file("shop/.tessaloo/project.json"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n  \"setup\": {\n    \"platform\": \"not-sure\",\n    \"skipped\": true\n  }\n}\n");
    EXPECT_EQ(r.rescans, 1);
    EXPECT_TRUE(r.toasts.empty());

    // A project.json that is not JSON is kept, and the notice says Skip was not saved.
    ASSERT_TRUE(core::write_file_atomic(dir.file("bad/.tessaloo/project.json"), "{ not json"));
    git::setup_action(setup, git::SkipSetup{dir.file("bad")}, r.host);
    ASSERT_EQ(r.toasts.size(), 1u);
    EXPECT_EQ(r.toasts[0].title, git::kSkipNotSaved);
    EXPECT_EQ(r.toasts[0].level, core::ToastLevel::Error);
    EXPECT_EQ(*core::read_file(dir.file("bad/.tessaloo/project.json")), "{ not json");
}

TEST(SetupActions, settings_and_a_check_that_cannot_start) {
    Recorded r;
    git::SetupJobs setup;
    git::setup_action(setup, git::SaveSetupSettings{false, git::SetupWordingSetting::Technical}, r.host);
    ASSERT_EQ(r.saved.size(), 1u);
    EXPECT_FALSE(r.saved[0].ask_questions);
    EXPECT_EQ(r.saved[0].wording, git::SetupWordingSetting::Technical);
    git::setup_action(setup, git::CheckComputer{}, r.host);
    ASSERT_EQ(r.toasts.size(), 1u);
    EXPECT_EQ(r.toasts[0].title, git::kSetupThreadFailed);
}

TEST(SetupActions, a_report_of_a_stopped_run_is_dropped) {
    Recorded r;
    git::SetupJobs setup;
    setup.help.run = 4;
    setup.help.stop = std::make_shared<std::atomic<bool>>(false);
    git::HelpDecideReport old{3, std::string("data: none")};
    git::apply_help_decide_report(setup, old, r.host.setup);
    EXPECT_FALSE(setup.help_outcome);
    git::HelpDecideReport current{4, std::string("data: none")};
    git::apply_help_decide_report(setup, current, r.host.setup);
    ASSERT_TRUE(setup.help_outcome);
    EXPECT_EQ(**setup.help_outcome, "data: none");
    EXPECT_FALSE(setup.help.stop);
}
