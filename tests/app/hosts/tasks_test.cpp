// The project actions the App carries out for the task page and its cards:
// the index task and the GitHub set-up. The page's own handler is tested in
// tests/space/tasks/.
#include "app/hosts/tasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/project/project.h"
#include "core/path.h"
#include "plat/host.h"
#include "space/agents/projectacts.h"
#include "space/eco/tokens.h"
#include "space/tasks/added.h"
#include "space/tasks/cardactions.h"
#include "space/tasks/store.h"
#include "tests/app/opened.h"
#include "tests/app/tempdir.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

namespace {

// Opened, its toasts cleared, so that a test sees only what its action said.
struct Opened : test::OpenedApp {
    void open() {
        test::OpenedApp::open();
        app.project.toasts.clear();
    }
};

TEST(ProjectActions, each_index_task_action_adds_one_backlog_task_and_says_where_it_runs) {
    Opened o;
    o.open();
    o.app.ui.overlay.actions.push_back(views::act::WriteIndexTask{});
    o.app.ui.overlay.actions.push_back(views::act::WriteIndexTask{});
    app::dispatch_view_actions(o.app);
    const auto& tasks = o.app.tasks.work.store.tasks;
    ASSERT_EQ(tasks.size(), 2u);
    for (const tasks::Task& task : tasks) {
        EXPECT_EQ(task.prompt, agents::kIndexTaskText);
        EXPECT_EQ(task.stage, tasks::TaskStage::Backlog);
    }
    // A window without its UI layer keeps the notice for the layer to show.
    EXPECT_EQ(o.app.ui.notice, "Task added: Run it from the Workstation's backlog: an agent writes index.md.");
    EXPECT_TRUE(fs::exists(o.dir.path / "shop" / ".tessaloo" / "tasks.json"));
}

TEST(ProjectActions, github_set_up_without_the_github_cli_says_how_to_get_it) {
    if (plat::command_rules().windows_lookup) GTEST_SKIP() << "on Windows the set-up installs the GitHub CLI itself";
    Opened o;
    const fs::path empty = o.dir.path / "no-programs";
    fs::create_directories(empty);
    ScopedEnv env;
    env.set("PATH", core::path_to_utf8(empty));
    o.app.tasks.page.cards.pending.push_back(tasks::act::SetUpGithub{});
    app::dispatch_page_actions(o.app);
    EXPECT_TRUE(o.app.terminals.panes.empty());
    ASSERT_EQ(o.app.project.toasts.size(), 1u);
    EXPECT_EQ(o.app.project.toasts[0],
              (app::ProjectToast{"The GitHub CLI (gh) is not installed.",
                                 "Install it with your system's package manager (Debian: gh), then try again.", 4}));
}

// With Eco on, a working task's meter is told how its session spent its
// tokens, in the words its card shows.
TEST(ProjectActions, the_context_meter_is_told_how_a_session_spent_its_tokens) {
    Opened o;
    o.open();
    eco::SessionRecord session;
    session.context_tokens = 120'000;
    session.context_window = 200'000;
    session.total_tokens = 412'000;
    session.cached_tokens = 96'000;
    session.turns = 37;
    o.app.eco.sessions["s-1"] = session;
    o.app.eco.on = false;
    EXPECT_FALSE(app::task_page_host(o.app).page.context_use) << "Eco off: no meter";
    o.app.eco.on = true;
    const tasks::TaskPageHost host = app::task_page_host(o.app);
    ASSERT_TRUE(host.page.context_use);
    const auto use = host.page.context_use("s-1");
    ASSERT_TRUE(use);
    EXPECT_EQ(use->used, 120'000.0f);
    EXPECT_EQ(use->spent, eco::format_tokens(412'000) + " tokens over 37 calls, " + eco::format_tokens(96'000) +
                              " from the cache");
    EXPECT_FALSE(host.page.context_use("unknown"));
}

// A command terminal's program and arguments reach its shell as words of
// their own: a space does not split one, and a shell character in one is
// handed over as text, never run.
TEST(ProjectActions, a_command_terminal_hands_its_shell_each_word_as_it_is) {
    if (plat::command_rules().windows_lookup) GTEST_SKIP() << "the stand-in program here is a POSIX shell script";
    Opened o;
    o.open();
    o.app.settings.derived.shell = "/bin/sh";
    const fs::path tools = o.dir.path / "my tools";
    fs::create_directories(tools);
    const fs::path heard = o.dir.path / "heard.txt";
    const fs::path program = tools / "show args";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << core::path_to_utf8(heard) << ".part'\nmv '" << core::path_to_utf8(heard)
                           << ".part' '" << core::path_to_utf8(heard) << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path planted = o.dir.path / "ran";
    const std::vector<std::string> args = {"two words", "$(touch '" + core::path_to_utf8(planted) + "')",
                                           "a;touch '" + core::path_to_utf8(planted) + "'", "it's", "*", "plain"};
    ASSERT_EQ(app::open_command_terminal(o.app, "Words", core::path_to_utf8(program), args), std::nullopt);
    ASSERT_EQ(o.app.terminals.panes.size(), 1u);

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(heard) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(heard)) << "the program never ran: its path was split at its space";
    std::ifstream in(heard);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, args);
    EXPECT_FALSE(fs::exists(planted)) << "an argument was run as shell text";
}

}  // namespace
