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
#include "app/canvaslayout.h"
#include "app/dispatch.h"
#include "app/panes/zoom.h"
#include "app/spawn.h"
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

// A project with one feature on its map and a coding agent found, whose
// board has been panned far from where new cards used to land.
struct BuildBoard : Opened {
    void open() {
        Opened::open();
        app.code_map.board.features.push_back({1, "Login page", "", tasks::FeatureStage::Draft});
        app.tasks.work.tools.located[0] = "/bin/true";
        app.terminals.pane_fonts.base_cell_width = 8;
        app.terminals.pane_fonts.base_cell_height = 16;
        app.window.scale = 1;
        app.terminals.board.pan_x = 4000;
        app.terminals.board.pan_y = 2000;
    }
    const core::CanvasNode& built_card() {
        std::optional<std::string> failed = app::task_page_host(app).page.build_feature(1);
        EXPECT_FALSE(failed) << *failed;
        return app::pane_node(app.project, app.terminals.panes.back().id);
    }
};

TEST(FeatureBuild, its_card_opens_at_the_top_left_of_the_panned_board_in_a_90_by_28_terminal_frame) {
    BuildBoard o;
    o.open();
    const float zoom = app::zoom_factor(o.app.terminals.zoom_step);
    const core::CanvasNode& card = o.built_card();
    EXPECT_FLOAT_EQ(card.x, 4000 + 72 / zoom);
    EXPECT_FLOAT_EQ(card.y, 2000 + 24 / zoom);
    EXPECT_FLOAT_EQ(card.w, 2 * 24 + 90 * 8 + 2);
    EXPECT_FLOAT_EQ(card.h, 2 * 24 + 28 * 16 + 42 + 1);
}

TEST(FeatureBuild, its_card_opens_beside_the_focused_card_on_the_board_else_below_it) {
    // The focused card at (4100, 2100), 560 x 360; with the spot to its right
    // taken, the card goes below it. Both on the 8-unit grid, 24 units away.
    struct Case {
        bool right_taken;
        float x, y;
    };
    for (const Case c : {Case{false, 4688, 2100}, Case{true, 4100, 2488}}) {
        BuildBoard o;
        o.open();
        ASSERT_FALSE(app::spawn_terminal_pane(o.app, {}, {}, false));
        const std::uint64_t focused = o.app.terminals.panes.back().id;
        core::CanvasNode& anchor = app::pane_node(o.app.project, focused);
        anchor.x = 4100, anchor.y = 2100, anchor.w = 560, anchor.h = 360;
        if (c.right_taken) {
            ASSERT_FALSE(app::spawn_terminal_pane(o.app, {}, {}, true));
            core::CanvasNode& other = app::pane_node(o.app.project, o.app.terminals.panes.back().id);
            other.x = 4700, other.y = 2000, other.w = 300, other.h = 300;
        }
        o.app.terminals.focused = *app::pane_index(o.app.terminals.panes, focused);
        o.app.terminals.board.shown = true;
        ASSERT_TRUE(app::board_shown(o.app));
        const core::CanvasNode& card = o.built_card();
        EXPECT_FLOAT_EQ(card.x, c.x) << "right taken: " << c.right_taken;
        EXPECT_FLOAT_EQ(card.y, c.y) << "right taken: " << c.right_taken;
    }
}

}  // namespace
