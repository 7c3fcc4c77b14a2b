// The set-up wizard's requests as the App carries them out: the action goes
// through the one dispatch, and what a request's thread finds comes back as
// an App event that waits in the set-up's record for the wizard.
#include "app/hosts/git.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "core/file.h"
#include "plat/paths.h"
#include "space/git/helpdecide.h"
#include "space/git/wizardflow.h"
#include "tests/app/tempdir.h"

namespace {

// A whole App on a temporary settings folder: a test dispatches a request, then apply_until feeds
// what the request's thread reports into the set-up's record. Environment variables belong to the
// whole process, so the old values are read as members, before the constructor's body changes
// them, and the destructor puts them back for the next test.
struct Fixture {
    TempDir dir;
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    std::optional<std::string> old_dir = plat::env("TESSALOO_DIR");
    std::optional<std::string> old_path = plat::env("PATH");
    Fixture() {
        // Ties the App to the channel that apply_until reads; reports of a request's thread arrive
        // there.
        app.wake = channel.wake;
        plat::set_env("TESSALOO_DIR", dir.text());
    }
    ~Fixture() {
        plat::set_env("TESSALOO_DIR", old_dir);
        plat::set_env("PATH", old_path);
    }
    // Applies the set-up's events until `done` holds, for at most 30 seconds.
    bool apply_until(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            // An event that is not the set-up's is taken off the channel and dropped.
            if (auto event = channel.events.try_receive()) {
                if (auto* reported = std::get_if<git::Event>(&*event))
                    git::apply_setup_report(app.git.start.setup, *reported, app::setup_host(app));
            } else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more, so a condition met by the last event before the deadline still counts.
        return done();
    }
};

}  // namespace

TEST(SetupRequests, the_computer_check_reports_each_runtime_it_looked_for) {
    Fixture f;
    app::dispatch(f.app, git::SetupAction{git::CheckComputer{}});
    const git::SetupJobs& setup = f.app.git.start.setup;
    ASSERT_TRUE(f.apply_until([&] { return setup.computer_check.has_value(); }));
    std::vector<std::uint8_t> looked_for;
    for (const auto& [runtime, version] : setup.computer_check->runtimes) looked_for.push_back(runtime);
    // Compares the order as well as the set: runtime 7 comes second and 9 before 5.
    EXPECT_EQ(looked_for, (std::vector<std::uint8_t>{0, 7, 1, 2, 3, 9, 5}));
}

TEST(SetupRequests, help_decide_without_claude_code_says_so_and_starts_nothing) {
    Fixture f;
    plat::set_env("PATH", f.dir.text());  // no Claude Code on it
    app::dispatch(f.app, git::SetupAction{git::AskHelpDecide{"A shop for my bakery"}});
    const git::SetupJobs& setup = f.app.git.start.setup;
    // No apply_until here: the refusal has to be in the record when dispatch returns.
    ASSERT_TRUE(setup.help_outcome);
    EXPECT_EQ(setup.help_outcome->error(), git::kClaudeNotInstalled);
    EXPECT_FALSE(setup.help.stop);
}

TEST(SetupRequests, the_wizard_settings_are_saved_and_used) {
    Fixture f;
    app::dispatch(f.app, git::SetupAction{git::SaveSetupSettings{false, git::SetupWordingSetting::Technical}});
    EXPECT_FALSE(f.app.settings.derived.setup_questions);
    EXPECT_EQ(f.app.settings.derived.setup_wording, app::SetupWording::Technical);
    // The constructor pointed TESSALOO_DIR at this folder, so the user's own config.toml is not
    // touched.
    auto text = core::read_file(f.dir.file("config.toml"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("setup_questions = false"), std::string::npos) << *text;
    // The file's word for Technical is "tech", not the enumerator's name.
    EXPECT_NE(text->find("setup_wording = \"tech\""), std::string::npos) << *text;
}
