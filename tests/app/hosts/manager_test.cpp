// The App's side of the Manager chat: its model in the frame, the
// overlay's actions that reach it, and the terminals its tools list. These need the App (its panes, its
// overlay and its frame); the Manager's own behaviour is tested in
// tests/space/agents/.
#include "app/hosts/manager.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/events.h"
#include "app/features.h"
#include "app/panes/cards.h"
#include "app/viewframe.h"
#include "space/agents/managertools.h"
#include "term/vt.h"
#include "core/file.h"
#include "core/path.h"

#include <filesystem>
#include "tests/core/temp_folder.h"

namespace {

// An App with a project of one session open, in a window of the given size;
// no tool located.
app::App with_project(std::int32_t width = 1280, std::int32_t height = 800) {
    app::App app;
    app.screen.frame_width = width;
    app.screen.frame_height = height;
    app.project.open.emplace();
    app.project.open->folder = "/tmp/shop";
    app.project.open->name = "shop";
    app.project.open->sessions.resize(1);
    // One chat for the one session; the tests reach it as chats[0], which would be out of range
    // without this.
    app.manager.chats.resize(1);
    return app;
}

TEST(ManagerPanel, the_frame_offers_the_chat_with_a_project_and_hands_it_in_while_open) {
    // The same window size as with_project but no project open, so the size cannot be why the chat
    // is not offered.
    app::App none;
    none.screen.frame_width = 1280;
    none.screen.frame_height = 800;
    EXPECT_FALSE(app::frame_input(none).flags.manager_offered);

    app::App app = with_project();
    views::FrameInput in = app::frame_input(app);
    EXPECT_TRUE(in.flags.manager_offered);
    EXPECT_FALSE(in.flags.manager_open);
    // A closed chat may leave the frame without a space model at all, so that is tested before the
    // state is read; 2 is the state a closed chat shows.
    EXPECT_TRUE(!in.space || in.space->manager.agent_state == 2);

    // Set directly, without the toggle action. The frame's input is built from the App at each
    // call, so it has to be asked for again to see the change.
    app.manager.chats[0].shown = true;
    in = app::frame_input(app);
    EXPECT_TRUE(in.flags.manager_open);
    // Stops the test here if there is no space model, since the next two lines read through it.
    ASSERT_TRUE(in.space);
    EXPECT_NE(in.space->manager.agent_state, 2u);
    EXPECT_EQ(in.space->manager.rect.w, 400);
}

TEST(ManagerPanel, opening_the_chat_hands_the_composer_the_keyboard) {
    app::App app = with_project();
    app::dispatch(app, views::act::ToggleManager{});
    EXPECT_TRUE(app.manager.chats[0].shown);
    EXPECT_TRUE(app.ui.overlay.space.chat.focus_request);
    app::dispatch(app, views::act::ToggleManager{});
    EXPECT_FALSE(app.manager.chats[0].shown);
    // No frame is drawn between the two toggles, so nothing else has used up the request: closing
    // the chat itself has to take it back.
    EXPECT_FALSE(app.ui.overlay.space.chat.focus_request);
}

TEST(ManagerPanel, the_manager_files_open_as_on_disk_and_only_the_prompt_files_are_written) {
    namespace fs = std::filesystem;
    const fs::path folder = make_unique_temp_folder("tessaloo-manager-files");
    // The folder is made but no manager.md in it, so the first file of the dialog is a missing
    // one.
    fs::create_directories(folder / ".tessaloo");
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(folder / "CLAUDE.md"), "Be brief."));
    app::App app = with_project();
    // Replaces the made-up /tmp/shop before the action runs, because the dialog reads real files.
    app.project.open->folder = core::path_to_utf8(folder);

    app::dispatch(app, views::act::OpenManagerFiles{});
    ASSERT_TRUE(app.ui.overlay.project_files);
    const views::ProjectFilesDialog& dialog = *app.ui.overlay.project_files;
    ASSERT_EQ(dialog.files.size(), 3u);
    EXPECT_EQ(dialog.files[0].path, ".tessaloo/manager.md");
    EXPECT_FALSE(dialog.files[0].exists);
    EXPECT_EQ(dialog.files[0].text, agents::kBuiltInManagerPrompt) << "a missing prompt shows the built-in one";
    EXPECT_EQ(dialog.files[1].path, "CLAUDE.md");
    EXPECT_TRUE(dialog.files[1].exists);
    EXPECT_EQ(dialog.files[1].text, "Be brief.");
    EXPECT_EQ(dialog.files[2].path, "index.md");
    EXPECT_FALSE(dialog.files[2].exists);
    // The saved texts run parallel to the files: saved[1] belongs to files[1], CLAUDE.md.
    EXPECT_EQ(dialog.saved.size(), 3u);
    EXPECT_EQ(dialog.saved[1], "Be brief.");

    // index.md was missing when the dialog opened, so this save has to create the file, not just
    // replace its text.
    app::dispatch(app, views::act::SaveProjectFile{"index.md", "# Map\n"});
    EXPECT_EQ(core::read_file(core::path_to_utf8(folder / "index.md")).value_or(""), "# Map\n");
    // Two names outside the dialog's three files: one inside the project folder, one that climbs
    // out of it. Both are refused without a file being written.
    app::dispatch(app, views::act::SaveProjectFile{"README.md", "x"});
    app::dispatch(app, views::act::SaveProjectFile{"../escape.md", "x"});
    EXPECT_FALSE(fs::exists(folder / "README.md")) << "only the prompt files are written";
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.md"));
    fs::remove_all(folder);
}

}  // namespace

namespace {

// Builds a pane with an empty 80 by 24 terminal and no process behind it; the working flag is
// given by the caller, not found from output.
app::Pane pane(std::uint64_t id, std::string kind, app::AgentCode agent, std::string folder, bool working) {
    app::Pane pane;
    pane.id = id;
    pane.grid = term::new_terminal(80, 24);
    pane.kind_label = std::move(kind);
    pane.agent = agent;
    pane.start_folder = std::move(folder);
    pane.working = working;
    return pane;
}

}  // namespace

TEST(ManagerTools, the_window_lists_the_shown_sessions_terminals_and_leaves_a_spaces_out) {
    app::App app;
    core::Workspace record;
    record.folder = "/work/shop";
    record.sessions.resize(2);
    // The second of two sessions is the shown one, so the list is not tested on session 0 alone.
    record.active_session = 1;
    app.project.open = record;
    app.terminals.panes.push_back(pane(1, "shell", app::AgentCode::None, "/work/shop", false));
    app.terminals.panes.push_back(pane(2, "claude", app::AgentCode::ClaudeCode, "/work/shop/api", true));
    app::Pane in_space = pane(3, "shell", app::AgentCode::None, "/elsewhere", false);
    // Pane 3 differs from pane 1 in its folder and in this group; a pane that belongs to a space
    // is not one of the session's own terminals.
    in_space.group.space = 9;
    app.terminals.panes.push_back(std::move(in_space));
    // The answer is compared as exact text, so the order of panes and of keys counts.
    // AgentCode::None becomes null and ClaudeCode "claude"; a working flag of false reads "idle",
    // true "working".
    EXPECT_EQ(agents::answer_manager_tool(app::manager_host(app), {"2", "0", "list_workers"}),
              "[{\"kind\":\"shell\",\"agent\":null,\"folder\":\"/work/shop\",\"state\":\"idle\"},"
              "{\"kind\":\"claude\",\"agent\":\"claude\",\"folder\":\"/work/shop/api\",\"state\":\"working\"}]");
}

TEST(ManagerPanel, the_chat_offers_the_listed_models_of_its_agent_and_keeps_the_one_picked) {
    app::App app = with_project();
    app.tasks.work.tools.located[0] = "/usr/bin/claude";
    app.manager.chats[0].shown = true;
    EXPECT_TRUE(app::frame_input(app).space->manager.models.empty()) << "no picker before the list comes";

    agents::AgentModels models;
    // Claude gets two models and Codex one, so the size checked below shows whose list the frame
    // took.
    models.claude = {{"", "Default", "Claude's own pick", 0}, {"opus", "Opus", "The latest of this model", 0}};
    models.codex = {{"", "Default", "Codex's own pick", 0}};
    models.listed = true;
    // The list comes back as the job's event; one of another project is dropped.
    app::AppEvent other = agents::Event{agents::ModelsListed{"/tmp/elsewhere", models}};
    app::feature_event(app::feature_table(), app, other);
    EXPECT_TRUE(app.manager.models.claude.empty());
    app::AppEvent listed = agents::Event{agents::ModelsListed{"/tmp/shop", models}};
    app::feature_event(app::feature_table(), app, listed);

    views::FrameInput in = app::frame_input(app);
    // Two entries means Claude's list, which goes with the tool located in slot 0 above.
    ASSERT_EQ(in.space->manager.models.size(), 2u);
    EXPECT_EQ(in.space->manager.models[1].label, "Opus");
    EXPECT_EQ(in.space->manager.model, 0u);

    // The action carries a position, but the App keeps the model's id: position 1 becomes "opus",
    // and the next frame turns "opus" back into position 1.
    app::dispatch(app, views::act::SetManagerModel{1});
    EXPECT_EQ(app.manager.model[0], "opus");
    EXPECT_EQ(app::frame_input(app).space->manager.model, 1u);
    // The list has positions 0 and 1, so 7 names no model and the earlier pick stays.
    app::dispatch(app, views::act::SetManagerModel{7});
    EXPECT_EQ(app.manager.model[0], "opus") << "a position past the list changes nothing";
}
