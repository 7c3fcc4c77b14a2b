/*
 * Runs application commands against real folders and checks both the project in memory and the
 * files it leaves on disk. Each test sends commands through the dispatcher, which changes the
 * project, the views or the saved lists. Order matters, since most of these commands act on the
 * project that an earlier OpenFolder has opened.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/project.h"
#include "app/views.h"
#include "core/path.h"

namespace fs = std::filesystem;

namespace {

// Each test passes its own name, which keeps their folders apart. The folder is removed before use
// as well, since a run that was cut short leaves its files behind. The settings lie beside the
// project folder "p", not in it.
struct Fixture {
    fs::path root;
    app::App app;
    app::Project project;
    app::Views views;
    explicit Fixture(const char* name) : root(fs::temp_directory_path() / (std::string("tessaloo-commands-") + name)) {
        fs::remove_all(root);
        fs::create_directories(root / "p");
        project.settings_dir = core::path_to_utf8(root / "settings");
    }
    ~Fixture() { fs::remove_all(root); }
    std::string folder() const { return core::path_to_utf8(root / "p"); }
    void run(app::AppCommand command) { app::dispatch_command(app, project, views, command); }
};

fs::path root_file(const Fixture& f) { return f.root / "p" / ".tessaloo" / "workspace.json"; }

}  // namespace

TEST(Commands, save_workspace_waits_for_an_unreadable_file_and_keeps_what_it_then_holds) {
    Fixture f("unreadable");
    const fs::path file = root_file(f);
    fs::create_directories(file / "blocker");  // a folder in the file's place cannot be read
    f.run(app::command::OpenFolder{f.folder()});
    ASSERT_TRUE(f.project.open);
    ASSERT_TRUE(f.project.saving_off);
    // The save tries to read the file again before writing. As that fails, it reports so and
    // leaves what is there untouched; writing from memory would replace content the user has never
    // seen loaded.
    f.run(app::command::SaveWorkspace{});
    ASSERT_EQ(f.project.toasts.size(), 1u);
    EXPECT_EQ(f.project.toasts[0].title, "Still can't read the workspace file");
    EXPECT_TRUE(fs::is_directory(file));

    // The file becomes readable again: its content is kept and saved on.
    fs::remove_all(file);
    core::Workspace on_disk = core::new_workspace(f.folder());
    on_disk.name = "Kept name";
    ASSERT_TRUE(core::save_workspace(on_disk));
    // This time the read succeeds, so the name from the disk is taken over, saving is on again and
    // the file keeps "Kept name".
    f.run(app::command::SaveWorkspace{});
    EXPECT_FALSE(f.project.saving_off);
    ASSERT_EQ(f.project.toasts.size(), 2u);
    EXPECT_EQ(f.project.toasts[1], (app::ProjectToast{"Workspace saved", "", 2}));
    EXPECT_EQ(core::load_workspace(f.folder()).workspace.name, "Kept name");
}

TEST(Commands, recent_folders_are_opened_and_forgotten) {
    Fixture f("recent");
    f.run(app::command::OpenFolder{f.folder()});
    ASSERT_EQ(f.project.recent.size(), 1u);
    EXPECT_EQ(views::load_recent(f.project.settings_dir).size(), 1u);
    // The name is trimmed, and the rename also reaches the recent list in the settings folder, not
    // just the open project.
    f.run(app::command::RenameProject{"  New name  "});
    EXPECT_EQ(f.project.open->name, "New name");
    EXPECT_EQ(views::load_recent(f.project.settings_dir)[0].name, "New name");
    // The trailing slash differs from the stored path on purpose: both spellings must mean the
    // same folder.
    f.run(app::command::ForgetRecent{f.folder() + "/"});
    EXPECT_TRUE(f.project.recent.empty());
    EXPECT_TRUE(views::load_recent(f.project.settings_dir).empty());
    f.run(app::command::CloseProject{});
    EXPECT_FALSE(f.project.open);
    EXPECT_TRUE(fs::exists(root_file(f)));  // closing saved the pending change
}

TEST(Commands, pulse_panel_and_spaces) {
    Fixture f("pulse");
    f.run(app::command::FoldPulse{});  // no project: nothing
    EXPECT_FALSE(f.project.save_deadline);
    f.run(app::command::OpenFolder{f.folder()});
    // Cleared so that a deadline found below can come only from the fold, not from opening the
    // folder.
    f.project.save_deadline.reset();
    f.run(app::command::FoldPulse{});
    EXPECT_TRUE(f.project.open->pulse_folded);
    EXPECT_TRUE(f.project.save_deadline);

    f.views.spaces.push_back({std::nullopt, "old", "/x", 7, false});
    f.run(app::command::RenameSpace{"  renamed ", 7});
    // No space has the id 8, so this must change nothing, least of all the space with id 7.
    f.run(app::command::RenameSpace{"dropped", 8});
    EXPECT_EQ(f.views.spaces[0].name, "renamed");
}

TEST(Commands, the_pending_list_is_taken_whole) {
    Fixture f("list");
    std::vector<app::AppCommand> pending = {app::command::OpenFolder{f.folder()}, app::command::RenameProject{"A"},
                                            app::command::Repaint{}};
    // The commands run in list order: the rename has a project to act on because the open before
    // it is complete. The list itself is emptied, so nothing runs twice.
    app::dispatch_commands(f.app, f.project, f.views, pending);
    EXPECT_TRUE(pending.empty());
    ASSERT_TRUE(f.project.open);
    EXPECT_EQ(f.project.open->name, "A");
}
