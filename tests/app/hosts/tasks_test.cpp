// The project actions the App carries out for the task page and its cards:
// the index task and the GitHub set-up. The page's own handler is tested in
// tests/space/tasks/.
#include "app/hosts/tasks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/canvaslayout.h"
#include "app/dispatch.h"
#include "app/panes/zoom.h"
#include "app/spawn.h"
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

namespace {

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
