// The GitHub set-up in a /bin/sh pane, with a stand-in for the GitHub CLI
// first on PATH that writes down where and how it was run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/panes/pane.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"
#include "space/tasks/cardactions.h"
#include "tests/core/temp_folder.h"
#include "tests/plat/env_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(GithubSetUp, signs_in_with_the_github_cli_in_a_terminal_of_its_own_shown_over_the_page) {
    const fs::path root = make_unique_temp_folder("tessaloo-github");
    const fs::path tools = root / "tools", project = root / "shop", ran = root / "ran";
    fs::create_directories(tools);
    fs::create_directories(project);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(tools / "gh"),
                                        "#!/bin/sh\necho \"$(pwd) $*\" > '" + core::path_to_utf8(ran) + "'\n"));
    // The shell runs only executable files from PATH, and the file was written as plain text.
    fs::permissions(tools / "gh", fs::perms::owner_all);
    ScopedEnv env;
    // Set before the pane is spawned, so its shell inherits it. The tools folder comes first to
    // win over an installed gh.
    env.set("PATH", core::path_to_utf8(tools) + ":/usr/bin:/bin");
    {
        app::App app;
        app.settings.derived.shell = "/bin/sh";
        app.project.open.emplace();
        app.project.open->folder = core::path_to_utf8(project);
        app.tasks.page.cards.pending.push_back(tasks::act::SetUpGithub{});
        app::dispatch_page_actions(app);
        EXPECT_TRUE(app.project.toasts.empty());
        ASSERT_EQ(app.terminals.panes.size(), 1u);
        EXPECT_EQ(app.terminals.panes[0].title, "GitHub setup");
        EXPECT_TRUE(app.tasks.page.page.full_page);  // the terminals, not the task page
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The shell's redirection creates the file before echo writes to it, so its existence
        // proves a start, not a complete line.
        while (!fs::exists(ran) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto record = core::read_file(core::path_to_utf8(ran));
        ASSERT_TRUE(record) << "the GitHub CLI was not run";
        // The shell may still be writing the line: wait for its end.
        while (record->find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            record = core::read_file(core::path_to_utf8(ran));
        }
        // The folder comes from pwd, so this also checks that the pane started in the project.
        EXPECT_EQ(*record, core::path_to_utf8(project) + " auth login --hostname github.com --git-protocol https --web\n");
        app::close_all_panes(app.terminals);
    }
    fs::remove_all(root);
}

}  // namespace
