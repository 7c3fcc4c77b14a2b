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

}  // namespace

TEST(ProjectActions, work_added_to_a_project_that_runs_nothing_measures_its_languages_and_finds_what_runs) {
    Opened o;
    o.open();
    ASSERT_TRUE(o.app.services.work.store.entries.empty());
    // What the merge brought in: an app with a dev script.
    {
        std::ofstream(o.project / "package.json") << R"({ "name": "shop", "scripts": { "dev": "node server.js" } })";
        std::ofstream(o.project / "server.js") << "require('http').createServer().listen(3000);\n";
    }
    const std::uint32_t id = tasks::add_task(o.app.tasks.work.store, tasks::TaskKind::Feature, "serve it", false, {}, 1u, 0);
    const std::uint64_t measures = o.app.stack.languages_serial;
    tasks::added_to_project(o.app.tasks.work, app::work_host(o.app, o.app.project), id, "m1");
    EXPECT_TRUE(o.app.tasks.work.store.find(id)->merged);
    EXPECT_GT(o.app.stack.languages_serial, measures) << "the languages are measured again";
    ASSERT_EQ(o.app.services.work.store.entries.size(), 1u) << "the new app's dev command is found";
    EXPECT_NE(o.app.services.work.store.entries[0].record.cmd.find("dev"), std::string::npos)
        << o.app.services.work.store.entries[0].record.cmd;

    // With a service listed, nothing is looked for again.
    std::filesystem::create_directories(o.project / "api");
    std::ofstream(o.project / "api" / "package.json") << R"({ "name": "api", "scripts": { "dev": "node a.js" } })";
    tasks::added_to_project(o.app.tasks.work, app::work_host(o.app, o.app.project), id, "m2");
    EXPECT_EQ(o.app.services.work.store.entries.size(), 1u);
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
    const std::size_t panes = o.app.terminals.panes.size();
    ASSERT_EQ(app::open_command_terminal(o.app, "Words", core::path_to_utf8(program), args), std::nullopt);
    ASSERT_EQ(o.app.terminals.panes.size(), panes + 1);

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
