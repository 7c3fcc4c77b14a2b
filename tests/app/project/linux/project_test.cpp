// Opening real project folders with /bin/sh panes.
#include "app/project/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/projectopen.h"
#include "app/spawn.h"
#include "app/app.h"
#include "app/hosts/notes.h"
#include "app/panes/paneedit.h"
#include "app/project/pickers.h"
#include "app/route.h"
#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "tests/app/opened.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;
using Clock = app::Project::Clock;

namespace app {
// Runs whole opens, saves and closes against folders on disk, mostly by letting one Window write a
// project and a second one, with the same settings folder, read it back. Each Window takes its
// open through the channel with test::finish_opening, and settle then saves without waiting for
// the real delay. What is checked is the state in memory, the notices in toasts and the bytes left
// on the disk. This function lets a failed comparison of notices print their text; GoogleTest
// finds it by the argument's type, so it has to be in the namespace of ProjectToast.
void PrintTo(const ProjectToast& toast, std::ostream* out) {
    *out << "{\"" << toast.title << "\", \"" << toast.detail << "\", " << toast.level << "}";
}
}  // namespace app

namespace {

// One run of the program. The Project here is separate from the one inside app and is the one
// passed to each call, so the open project, its toasts and its save state are read from
// window.project. The roles are the exception in these tests: they are read from
// window.app.project.
struct Window {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    app::Project project;

    // The recent list is loaded here because these tests hand over their own Project. A second
    // Window on the same settings folder therefore sees what the first one saved.
    explicit Window(const fs::path& settings) {
        app.wake = channel.wake;
        app.settings.derived.shell = "/bin/sh";
        project.settings_dir = core::path_to_utf8(settings);
        project.recent = views::load_recent(project.settings_dir);
    }
    // Ends the shells but leaves the files, so that a later Window can open the same project. Each
    // test removes its root itself.
    ~Window() { app::close_all_panes(app.terminals); }

    // What the idle step does once the second has passed.
    bool settle() {
        app::note_workspace_changes(app::workspace_sources(app), project, Clock::now());
        return app::save_if_due(app::workspace_sources(app), project, Clock::now() + std::chrono::seconds(2));
    }
};

// The name only makes the folder easy to recognise; the helper makes it unique, so tests can run
// side by side.
fs::path fresh_folder(const std::string& name) {
    fs::path folder = make_unique_temp_folder("tessaloo-project-" + name);
    return folder;
}

// A file that is missing or cannot be read gives an empty text, so a check that looks for some
// content fails on it without a separate test for the file.
std::string text_of(const fs::path& path) {
    auto bytes = core::read_file(core::path_to_utf8(path));
    return bytes ? *bytes : std::string();
}

}  // namespace

TEST(ProjectOpen, panes_and_their_folders_survive_a_restart) {
    fs::path root = fresh_folder("restart");
    fs::path folder = root / "shop";
    fs::create_directories(folder / "api");
    fs::create_directories(folder / "web");
    const std::string path = core::path_to_utf8(folder);
    {
        // The inner scope ends this window and its shells before the second one opens the same
        // folder, as a restart would.
        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, path);
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        ASSERT_TRUE(window.project.open);
        EXPECT_TRUE(window.project.toasts.empty());
        EXPECT_TRUE(window.project.save_deadline);  // a first file is written a second later
        // Gives panes 0, 1 and 2 in api, web and api. Two share a folder, so a restored pane
        // cannot be matched by its folder alone.
        for (const char* sub : {"api", "web", "api"}) {
            app::PaneSpec spec;
            spec.folder = core::path_to_utf8(folder / sub);
            ASSERT_EQ(app::spawn_terminal_pane(window.app, spec, {}, false), std::nullopt);
        }
        // The spaces around the title are there to be trimmed: the restart below expects "Front
        // end".
        app::rename_pane(window.app.terminals, window.app.screen, window.project, 1, "  Front end ");
        window.app.terminals.panes[1].note = notes::note_from_saved("check the build", {}, 0, 0);
        // Where a drag of its card leaves the first pane.
        core::CanvasNode& moved = app::pane_node(window.project, window.app.terminals.panes[0].id);
        moved.x = 120;
        moved.y = 48;
        app::schedule_workspace_save(window.project, Clock::now());
        // Removes the second api pane by its index. Panes 0 and 1 remain, and these are the two
        // expected after the restart.
        app::remove_pane(window.app, 2, false);
        EXPECT_FALSE(fs::exists(folder / ".tessaloo" / "workspace.json"));  // not before the second passes
        // Asked at the present time, the deadline is still ahead and nothing is written. Together
        // with settle this checks both sides of the delay.
        EXPECT_FALSE(app::save_if_due(app::workspace_sources(window.app), window.project, Clock::now()));
        ASSERT_TRUE(window.settle());
        EXPECT_FALSE(window.project.save_problem);
        EXPECT_FALSE(window.settle());  // nothing changed: nothing more to write
    }
    ASSERT_TRUE(fs::exists(folder / ".tessaloo" / "workspace.json"));

    Window again(root / "settings");
    // The entry comes from the settings folder alone, as no project has been opened in this window
    // yet.
    ASSERT_EQ(again.project.recent.size(), 1u);
    EXPECT_EQ(again.project.recent[0].name, "shop");
    app::open_project_folder(again.app, again.project, path);
    ASSERT_TRUE(test::finish_opening(again.app, again.project, again.channel.events));
    ASSERT_EQ(again.app.terminals.panes.size(), 2u);
    // Pane 0 was never renamed, so its title must not come back as one the user chose; otherwise
    // it would be fixed to an old value.
    EXPECT_FALSE(again.app.terminals.panes[0].custom_title);
    EXPECT_EQ(again.app.terminals.panes[0].start_folder, core::path_to_utf8(folder / "api"));
    EXPECT_EQ(again.app.terminals.panes[1].title, "Front end");
    EXPECT_EQ(again.app.terminals.panes[1].note.text, "check the build");
    EXPECT_EQ(again.app.terminals.panes[0].note.text, "");
    EXPECT_EQ(again.app.terminals.panes[1].start_folder, core::path_to_utf8(folder / "web"));
    // The position belongs to the saved node, while the pane gets a new id at each open; pane_node
    // finds the node by that id.
    EXPECT_EQ(app::pane_node(again.project, again.app.terminals.panes[0].id).x, 120.0f);
    EXPECT_EQ(app::pane_node(again.project, again.app.terminals.panes[0].id).y, 48.0f);
    // Their shells wait for the frame that shows them, then start.
    for (const app::Pane& pane : again.app.terminals.panes) {
        // A restored pane exists with its title, note and folder before it has a process, so code
        // that goes through the panes must expect a console that is not valid.
        EXPECT_TRUE(pane.waiting_start);
        EXPECT_FALSE(pane.program.console.valid());
    }
    // Called by hand here, as no frame is drawn in the test.
    app::start_waiting_panes(again.app);
    for (const app::Pane& pane : again.app.terminals.panes) {
        EXPECT_FALSE(pane.waiting_start);
        EXPECT_TRUE(pane.program.console.valid());
        EXPECT_FALSE(pane.exited);
    }
    // An unchanged workspace is neither rewritten at open nor after it.
    EXPECT_FALSE(again.project.save_deadline);
    // Restoring must not count as a change, or each open would rewrite a file that may be under
    // version control.
    EXPECT_FALSE(again.settle());

    // Opening it again only asks for a redraw.
    const std::uint64_t first_id = again.app.terminals.panes[0].id;
    // The added slash spells the same folder differently. If paths were compared as plain text,
    // this would be taken for another project.
    app::open_project_folder(again.app, again.project, path + "/");
    ASSERT_TRUE(test::finish_opening(again.app, again.project, again.channel.events));
    ASSERT_EQ(again.app.terminals.panes.size(), 2u);
    // The same number of panes could also come from closing and restoring them; an unchanged id
    // shows that they were left alone.
    EXPECT_EQ(again.app.terminals.panes[0].id, first_id);

    // A renamed project keeps its name in the file and in the recent list.
    app::rename_project(again.project, "Shop front");
    // The recent list has the new name at once, while the workspace file gets it with the next
    // save.
    EXPECT_EQ(again.project.recent[0].name, "Shop front");
    ASSERT_TRUE(again.settle());
    EXPECT_NE(text_of(folder / ".tessaloo" / "workspace.json").find("\"name\": \"Shop front\""), std::string::npos);
    fs::remove_all(root);
}

TEST(ProjectOpen, the_manager_chat_opens_again_with_its_conversation_after_a_restart) {
    fs::path root = fresh_folder("manager");
    fs::path folder = root / "shop";
    fs::create_directories(folder);
    const std::string path = core::path_to_utf8(folder);
    const fs::path file = folder / ".tessaloo" / "workspace.json";
    {
        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, path);
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        // Gets the write of the first file out of the way. Without it, the next settle would
        // return true whether or not the chat counted as a change.
        ASSERT_TRUE(window.settle());  // the first file
        ASSERT_EQ(window.app.manager.chats.size(), 1u);
        EXPECT_FALSE(window.app.manager.chats[0].shown);
        agents::ManagerChat& chat = window.app.manager.chats[0];
        // Each field is set to something a fresh chat would not have, so a value that is lost in
        // saving shows after the restart.
        chat.shown = true;
        chat.agent = agents::AgentKind::Codex;
        chat.session->conversation.session_id = "thread-9";
        ASSERT_TRUE(window.settle()) << "opening the chat is a change of the workspace";
    }
    const std::string written = text_of(file);
    // These searches depend on the writer's spacing after the colon; another layout of the JSON
    // would fail here even with the same content.
    EXPECT_NE(written.find("\"open\": true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"session\": true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"id\": \"thread-9\""), std::string::npos) << written;

    {
        Window again(root / "settings");
        app::open_project_folder(again.app, again.project, path);
        ASSERT_TRUE(test::finish_opening(again.app, again.project, again.channel.events));
        ASSERT_EQ(again.app.manager.chats.size(), 1u);
        const agents::ManagerChat& chat = again.app.manager.chats[0];
        EXPECT_TRUE(chat.shown);
        EXPECT_EQ(chat.agent, agents::AgentKind::Codex);
        EXPECT_EQ(chat.session->conversation.session_id, "thread-9");
        // The restored chat has to compare equal to the record it came from. A default filled in
        // on reading but not on writing would cause a save here.
        EXPECT_FALSE(again.settle()) << "read back as written: nothing to save";

        // A new chat and a closed panel leave nothing of it in the file.
        agents::ManagerChat& live = again.app.manager.chats[0];
        // A closed panel and a missing id are written by leaving their keys out, not as false or
        // null, which is why the searches below look for the bare key.
        live.shown = false;
        live.session->conversation.session_id.reset();
        ASSERT_TRUE(again.settle());
    }
    const std::string closed = text_of(file);
    EXPECT_EQ(closed.find("\"open\""), std::string::npos) << closed;
    EXPECT_EQ(closed.find("\"conversation\""), std::string::npos) << closed;

    // An id that would read as an option is not taken back.
    std::string hostile = closed;
    // The text is put in right behind the opening brace of "manager" and ends in a comma, so the
    // members already there follow on. This needs that object to be in the file and to hold at
    // least one member; if it were absent, replace would throw.
    const std::string manager = "\"manager\": {";
    hostile.replace(hostile.find(manager), manager.size(),
                    manager + "\"open\": true, \"session\": true, \"conversation\": {\"agent\": \"claude\", \"id\": \"--dangerous\"},");
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(file), hostile));
    Window third(root / "settings");
    app::open_project_folder(third.app, third.project, path);
    ASSERT_TRUE(test::finish_opening(third.app, third.project, third.channel.events));
    ASSERT_EQ(third.app.manager.chats.size(), 1u);
    // The panel is open, so the edited object was really read; only the id was turned down. An id
    // beginning with dashes could otherwise reach an agent's command line as an option.
    EXPECT_TRUE(third.app.manager.chats[0].shown);
    EXPECT_FALSE(third.app.manager.chats[0].session->conversation.session_id);
    fs::remove_all(root);
}

TEST(ProjectOpen, a_deleted_pane_folder_starts_in_the_project) {
    fs::path root = fresh_folder("gone");
    fs::path folder = root / "p";
    fs::create_directories(folder / "old");
    {
        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        app::PaneSpec spec;
        // The folder exists while the pane is started and saved, so the file records a path that
        // was right at the time.
        spec.folder = core::path_to_utf8(folder / "old");
        ASSERT_EQ(app::spawn_terminal_pane(window.app, spec, {}, false), std::nullopt);
        ASSERT_TRUE(window.settle());
    }
    // Removed between the two windows, which is when the user might have deleted it.
    fs::remove_all(folder / "old");
    Window again(root / "settings");
    app::open_project_folder(again.app, again.project, core::path_to_utf8(folder));
    ASSERT_TRUE(test::finish_opening(again.app, again.project, again.channel.events));
    ASSERT_EQ(again.app.terminals.panes.size(), 1u);
    // The pane is kept and only its folder changes. Dropping it would lose its title and note
    // because of a missing directory.
    EXPECT_EQ(again.app.terminals.panes[0].start_folder, core::path_to_utf8(folder));
    fs::remove_all(root);
}

TEST(ProjectOpen, damaged_files_are_kept_aside_and_the_project_opens) {
    fs::path root = fresh_folder("damaged");
    fs::path folder = root / "p";
    fs::path dot = folder / ".tessaloo";
    fs::create_directories(dot);
    // Each round damages the file with a text that holds the name its copy should get. The first
    // copy takes workspace.broken.json; in the second round that name is in use, so the copy must
    // become workspace.broken-2.json.
    for (const char* kept : {"workspace.broken.json", "workspace.broken-2.json"}) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the window opens.
        std::ofstream(dot / "workspace.json") << "{ damaged " << kept;
        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        ASSERT_TRUE(window.project.open);
        ASSERT_EQ(window.project.toasts.size(), 1u);
        EXPECT_EQ(window.project.toasts[0].title, "Workspace file replaced");
        EXPECT_NE(window.project.toasts[0].detail.find(kept), std::string::npos) << window.project.toasts[0].detail;
        // The damaged bytes are secured in the copy, so the original may be replaced and saving
        // stays on. The test of the unreadable file below has the opposite case.
        EXPECT_FALSE(window.project.saving_off);
        EXPECT_NE(text_of(dot / kept).find(kept), std::string::npos);  // the damaged bytes, whole
        // Writes a good file in place of the damaged one, which the next round damages again.
        ASSERT_TRUE(window.settle());
        EXPECT_TRUE(core::json_parse(text_of(dot / "workspace.json")));
    }
    // The second round must not have overwritten the first copy. The two texts cannot be confused:
    // "workspace.broken-2.json" does not contain "workspace.broken.json".
    EXPECT_NE(text_of(dot / "workspace.broken.json").find("workspace.broken.json"), std::string::npos);
    fs::remove_all(root);
}

TEST(ProjectOpen, an_unreadable_file_is_never_written_over) {
    fs::path root = fresh_folder("unreadable");
    fs::path folder = root / "p";
    // A folder where the file should be cannot be read, whoever runs the test.
    fs::create_directories(folder / ".tessaloo" / "workspace.json" / "inside");
    Window window(root / "settings");
    app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
    ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
    ASSERT_TRUE(window.project.open);
    // What could not be read could not be copied aside either, so a save would destroy it; saving
    // is turned off for the whole project.
    EXPECT_TRUE(window.project.saving_off);
    ASSERT_TRUE(window.project.save_problem);
    EXPECT_NE(window.project.save_problem->find("Changes are not saved."), std::string::npos);
    // Makes a real change to the workspace, so the saves below have something they would write.
    ASSERT_EQ(app::spawn_terminal_pane(window.app, {}, {}, false), std::nullopt);
    // The result is not checked; what matters is that none of the ways to save touches the folder.
    // The idle save comes first, then the immediate one, the one for everything and the one for
    // notes.
    window.settle();
    notes::toggle(window.app.notes, std::nullopt, app::notes_host(window.app));
    notes::apply_note_request(window.app.notes.workspace_note, "write", "kept in memory");
    app::save_workspace_now(app::workspace_sources(window.app), window.project);
    app::save_everything(app::workspace_sources(window.app), window.project);
    notes::save(window.app.notes, app::notes_host(window.app));
    EXPECT_TRUE(fs::is_directory(folder / ".tessaloo" / "workspace.json" / "inside"));
    // Clearing the mark would make the window treat the text as written, and it would be lost at
    // the end.
    EXPECT_TRUE(window.app.notes.workspace_note.dirty) << "a note that could not be written stays unsaved";
    EXPECT_EQ(window.app.notes.workspace_note.text, "kept in memory");
    // A temporary file left here would mean that a save had begun and failed at the last step,
    // when it should not have started.
    EXPECT_FALSE(fs::exists(folder / ".tessaloo" / "workspace.json.tmp"));
    fs::remove_all(root);
}

TEST(ProjectOpen, files_that_lead_out_of_the_project_are_named_and_never_read_nor_written) {
    fs::path root = fresh_folder("outside");
    fs::path folder = root / "p";
    fs::path dot = folder / ".tessaloo";
    fs::path home = root / "home";
    fs::create_directories(home);
    fs::create_directories(dot / "roles");
    // Valid JSON with an empty list for several of the files. If a link were followed, the JSON
    // files would be read without complaint, so the notices below can come only from the refusal.
    const std::string secret = "{\"tasks\":[],\"agents\":[],\"processes\":[],\"sessions\":[]}";
    const char* files[] = {"workspace.json", "tasks.json", "agents.json", "processes.json", "roles/spy.md"};
    for (const char* file : files) {
        // Only the last part of the name is kept: roles/spy.md links to home/spy.md, outside the
        // project but within the test's root.
        const fs::path outside = home / fs::path(file).filename();
        std::ofstream(outside) << secret;
        fs::create_symlink(outside, dot / file);
    }
    Window window(root / "settings");
    app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
    ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
    ASSERT_TRUE(window.project.open);
    const std::string refused = ": " + std::string(core::kLeadsOutsideProject);
    ASSERT_TRUE(window.project.save_problem);
    EXPECT_EQ(*window.project.save_problem,
              "Can't read workspace.json (" + std::string(core::kLeadsOutsideProject) + "). Changes are not saved.");
    // Title and detail are joined into one string, so a single comparison checks the texts, their
    // order and that nothing else was said.
    std::vector<std::string> shown;
    for (const app::ProjectToast& toast : window.project.toasts) shown.push_back(toast.title + "|" + toast.detail);
    const std::string at = core::path_to_utf8(dot) + "/";
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Workspace file not read|Can't read workspace.json (" + std::string(core::kLeadsOutsideProject) +
                             "). Changes are not saved.",
                         "The agents could not be read|" + at + "agents.json" + refused +
                             ". The built-in crew is used; the file is left as it is.",
                         "The tasks could not be read|tasks.json could not be read (" +
                             std::string(core::kLeadsOutsideProject) + "); the tasks are not saved until it can be read",
                         "The processes could not be read|processes.json could not be read (" +
                             std::string(core::kLeadsOutsideProject) +
                             "); the processes are not saved until it can be read",
                         "A role was not read|" + at + "roles/spy.md" + refused +
                             ". The role is not used; the file is left as it is.",
                     }));
    // The role must not be usable either; naming it in a notice is not enough.
    EXPECT_TRUE(window.app.project.roles.roles.empty());
    window.settle();
    app::save_everything(app::workspace_sources(window.app), window.project);
    // Two kinds of write are caught: a rename over the link would leave a regular file in its
    // place, and a write through the link would change the text outside.
    for (const char* file : files) {
        EXPECT_TRUE(fs::is_symlink(dot / file)) << file;
        EXPECT_EQ(text_of(home / fs::path(file).filename()), secret) << file;
    }
    fs::remove_all(root);
}

TEST(ProjectOpen, a_session_opens_at_most_twenty_four_terminals) {
    struct Case {
        // How many terminals the saved session lists, followed by the notices its open should
        // give.
        int listed;
        std::vector<app::ProjectToast> toasts;
    };
    // 24 is the last count that opens whole and must pass without a word; 30 is cut to 24, and the
    // notice gives both numbers.
    const Case cases[] = {
        {24, {}},
        {30, {{"Only 24 terminals opened", "It lists 30 terminals; the first 24 opened.", 3}}},
    };
    for (const Case& c : cases) {
        fs::path root = fresh_folder("many-" + std::to_string(c.listed));
        fs::path folder = root / "p";
        fs::create_directories(folder);
        // The record is written straight through core, since a window could not be made to save
        // more terminals than it opens.
        core::Workspace record = core::new_workspace(core::path_to_utf8(folder));
        for (int i = 0; i < c.listed; ++i) {
            core::CanvasNode node;
            node.n = 1;  // all the same: made distinct at open
            node.w = 100;
            node.h = 100;
            // The names T0, T1 and so on show which nodes were kept once their equal numbers have
            // been replaced.
            node.name = "T" + std::to_string(i);
            record.sessions[0].nodes.push_back(node);
        }
        ASSERT_TRUE(core::save_workspace(record));

        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        ASSERT_EQ(window.app.terminals.panes.size(), 24u) << c.listed;
        // The last pane is T23, so the first 24 were taken in their listed order and the rest left
        // out at the end.
        EXPECT_EQ(window.app.terminals.panes[23].title, "T23") << c.listed;
        EXPECT_EQ(window.project.toasts, c.toasts) << c.listed;
        // There is something to save even with 24 listed, where nothing was dropped: the equal
        // numbers had to be changed.
        ASSERT_TRUE(window.settle()) << c.listed;
        auto saved = core::load_workspace(core::path_to_utf8(folder));
        ASSERT_EQ(saved.workspace.sessions[0].nodes.size(), 24u) << c.listed;
        // A set drops duplicates, so 24 entries for 24 nodes means that no two share a number.
        std::set<std::uint64_t> numbers;
        for (const auto& node : saved.workspace.sessions[0].nodes) numbers.insert(node.n);
        EXPECT_EQ(numbers.size(), 24u) << c.listed;
        fs::remove_all(root);
    }
}

TEST(ProjectOpen, closing_saves_and_returns_to_the_start_page) {
    fs::path root = fresh_folder("close");
    fs::path folder = root / "p";
    fs::create_directories(folder);
    Window window(root / "settings");
    app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
    ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
    ASSERT_EQ(app::spawn_terminal_pane(window.app, {}, {}, false), std::nullopt);
    // Called straight after the pane was started, with no settle before it: the close has to do
    // the save itself instead of leaving it to the idle step.
    app::close_project(window.app, window.project);
    EXPECT_FALSE(window.project.open);
    EXPECT_TRUE(window.app.terminals.panes.empty());
    // A deadline left standing would refer to a project that is no longer open.
    EXPECT_FALSE(window.project.save_deadline);
    auto saved = core::load_workspace(core::path_to_utf8(folder));
    // The pane is gone from the window but must be in the file, so the save has to happen before
    // the panes are closed.
    EXPECT_EQ(saved.workspace.sessions[0].nodes.size(), 1u);
    fs::remove_all(root);
}

TEST(ProjectOpen, a_saved_layout_opens_its_project_with_its_panes) {
    fs::path root = fresh_folder("layout");
    fs::path folder = root / "p";
    fs::create_directories(folder / "sub");
    // The layout lies beside the project, not in it, and so survives the removal of .tessaloo
    // below.
    const std::string layout = core::path_to_utf8(root / "mine.json");
    {
        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        app::PaneSpec spec;
        spec.folder = core::path_to_utf8(folder / "sub");
        spec.title = "Logs";
        ASSERT_EQ(app::spawn_terminal_pane(window.app, spec, {}, false), std::nullopt);
        // Set by hand, so that the check after the call shows that the choice closed the picker.
        window.project.picker_open = true;
        app::apply_layout_choice(window.app, window.project, {app::DialogPurpose::SaveLayout, layout, std::nullopt});
        EXPECT_FALSE(window.project.picker_open);
        ASSERT_EQ(window.project.toasts.size(), 1u);
        EXPECT_EQ(window.project.toasts[0].title, "Layout saved");
    }
    // With the project's own workspace file gone, the pane can be restored only from the layout.
    fs::remove_all(folder / ".tessaloo");
    Window again(root / "settings");
    app::apply_layout_choice(again.app, again.project, {app::DialogPurpose::OpenLayout, layout, std::nullopt});
    // A layout names its project, and opening it goes through the same read on a thread, so it too
    // must be waited for.
    ASSERT_TRUE(test::finish_opening(again.app, again.project, again.channel.events));
    ASSERT_TRUE(again.project.open);
    EXPECT_EQ(again.project.open->folder, core::path_to_utf8(folder));
    ASSERT_EQ(again.app.terminals.panes.size(), 1u);
    EXPECT_EQ(again.app.terminals.panes[0].title, "Logs");
    // The project has no workspace file yet, so what came from the layout counts as unsaved.
    EXPECT_TRUE(again.settle());  // written in the project a second later
    EXPECT_TRUE(fs::exists(folder / ".tessaloo" / "workspace.json"));

    // A layout that does not exist must give a notice and leave the open project as it is; the
    // pane count is checked for that reason.
    app::apply_layout_choice(again.app, again.project, {app::DialogPurpose::OpenLayout, core::path_to_utf8(root / "none.json"), std::nullopt});
    ASSERT_FALSE(again.project.toasts.empty());
    EXPECT_EQ(again.project.toasts.back().title, "The layout was not opened");
    EXPECT_EQ(again.app.terminals.panes.size(), 1u);
    fs::remove_all(root);
}

TEST(ProjectOpen, roles_are_listed_with_the_approvals_of_the_settings_folder) {
    fs::path root = fresh_folder("roles");
    fs::path folder = root / "p";
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(folder / ".tessaloo" / "roles" / "review.md"),
                                        "---\nagent: claude\n---\nReview.\n"));
    {
        Window window(root / "settings");
        app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        ASSERT_EQ(window.app.project.roles.roles.size(), 1u);
        // A role found in a project starts without approval, as its file may have come from
        // somebody else.
        EXPECT_EQ(agents::role_status(window.app.project.roles, window.app.project.roles.roles[0]), "Needs approval");
        ASSERT_TRUE(agents::approve_role(window.app.project.roles, "review"));
        app::close_project(window.app, window.project);
        // The roles belong to the open project, so a close empties the list. The check after the
        // reopening therefore sees roles read anew.
        EXPECT_TRUE(window.app.project.roles.roles.empty());
        app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
        ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
        // The approval outlived the close, and the next line checks that it was not put into the
        // workspace file, where it would travel with the project.
        EXPECT_EQ(agents::role_status(window.app.project.roles, window.app.project.roles.roles[0]), "Approved");
        EXPECT_EQ(text_of(folder / ".tessaloo" / "workspace.json").find("approved"), std::string::npos);
    }
    // A damaged approvals file is reported once and left as it is.
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(root / "settings" / "approvals.json"), "[1"));
    Window window(root / "settings");
    app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
    ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
    ASSERT_EQ(window.project.toasts.size(), 1u);
    EXPECT_EQ(window.project.toasts[0].title, "Role approvals cannot be read");
    EXPECT_EQ(window.project.toasts[0].level, 3);
    // When the approvals cannot be read, the role falls back to unapproved, though it was approved
    // before. The file keeps its bytes, so nothing that could still be recovered from it is lost.
    EXPECT_EQ(agents::role_status(window.app.project.roles, window.app.project.roles.roles[0]), "Needs approval");
    EXPECT_EQ(text_of(root / "settings" / "approvals.json"), "[1");
    fs::remove_all(root);
}

namespace {

// The agents of a project's tasks, then those of their jobs, as a
// project from before agents.json numbers them.
constexpr std::string_view kOldTasks =
    R"({"prefix": "T", "tasks": [)"
    R"({"num": 1, "title": "a", "agent": 1, "subtasks": [{"title": "j", "done": false, "agent": 6}]},)"
    R"({"num": 2, "title": "b", "agent": 2},)"
    R"({"num": 3, "title": "c", "agent": 6},)"
    R"({"num": 4, "title": "d", "agent": 7, "subtasks": [{"title": "k", "done": false, "agent": 3}]}]})";

// "1 2 6 7 | 6 3": the tasks' agents, then their jobs', "-" for none.
std::string agents_of(const tasks::TaskStore& store) {
    // A task without an agent must still take a place in the text, or the later numbers would seem
    // to belong to other tasks.
    auto word = [](const std::optional<std::uint32_t>& agent) { return agent ? std::to_string(*agent) : "-"; };
    // Each task adds its word and a space, then comes the bar, then each job adds a space and its
    // word. A store without tasks gives just "|", which some rows below expect.
    std::string out;
    for (const tasks::Task& task : store.tasks) out += word(task.agent) + " ";
    out += "|";
    for (const tasks::Task& task : store.tasks)
        for (const tasks::Job& job : task.subtasks) out += " " + word(job.agent);
    return out;
}

}  // namespace

// Files the window never writes so (a crew file from before agents.json, a
// linked .tessaloo, damaged or cloned files): each open says what it found,
// keeps what it could not read, renumbers only what it can save, and starts
// none of the listed commands. A second open finds the files as the first
// left them and says no more than it.
TEST(ProjectOpen, crew_and_process_files_it_did_not_write_are_opened_without_loss) {
    // A row makes its files, then states what both opens must show. The check looks at the disk
    // after the first open; the second is compared with the tasks file the first one left.
    struct Row {
        std::string name;
        // Makes the project's files; the folder holds .tessaloo or its link.
        std::function<void(const fs::path& project, const fs::path& elsewhere)> make;
        std::vector<std::string> titles;  // the toasts of each open, in order
        std::string detail;               // a text a toast of the first open holds
        std::string agents;               // the tasks' agents after the open
        std::vector<std::string> crew;    // the members in use
        // The files as the first open left them, checked after it.
        std::function<void(const fs::path& dot, const fs::path& elsewhere)> check;
    };
    const std::vector<std::string> builtin = {"Theo", "Juno", "Otto", "Nadia"};
    // The ASSERT needs a function that returns void, which this lambda is. A failure leaves only
    // the lambda, not the test that called it.
    auto write = [](const fs::path& file, std::string_view text) {
        ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(file), std::string(text)));
    };
    // In the first row "1 2 6 7 | 6 3" becomes "- 1 - 5 | - 2": 1 and 6 have no member any more, 2
    // and 3 move down by one, and 7 by two. The damaged agents.json must not be mistaken for a
    // missing one, so there the numbers stay as they were.
    const Row rows[] = {
        {"from before agents.json",
         [&](const fs::path& p, const fs::path&) { write(p / ".tessaloo" / "tasks.json", kOldTasks); },
         {}, "", "- 1 - 5 | - 2", builtin,
         [](const fs::path& dot, const fs::path&) {
             auto crew = core::json_parse(text_of(dot / "agents.json"));
             ASSERT_TRUE(crew) << "the built-in crew was not written";
         }},
        {"a linked .tessaloo",
         [&](const fs::path& p, const fs::path& elsewhere) {
             // The old tasks lie behind the link, so following it would both show them and tempt
             // the open into renumbering them.
             write(elsewhere / "tasks.json", kOldTasks);
             fs::create_directories(p);
             fs::create_directory_symlink(elsewhere, p / ".tessaloo");
         },
         // It leads out of the project: nothing is read or written through it.
         {"Workspace file not read", "The agents could not be read", "The tasks could not be read",
          "The processes could not be read", "The roles were not read"},
         std::string(core::kLeadsOutsideProject), "|", builtin,
         [](const fs::path&, const fs::path& elsewhere) {
             EXPECT_FALSE(fs::exists(elsewhere / "agents.json")) << "written through the link";
             EXPECT_EQ(text_of(elsewhere / "tasks.json"), kOldTasks) << "renumbered through the link";
         }},
        {"a damaged agents.json",
         [&](const fs::path& p, const fs::path&) {
             // The same tasks as in the first row; only the presence of agents.json differs, and
             // that alone decides whether they are renumbered.
             write(p / ".tessaloo" / "tasks.json", kOldTasks);
             write(p / ".tessaloo" / "agents.json", R"({"agents": [)");
         },
         {"The agents could not be read"}, "agents.broken-1.json", "1 2 6 7 | 6 3", builtin,
         [](const fs::path& dot, const fs::path&) {
             EXPECT_EQ(text_of(dot / "agents.broken-1.json"), R"({"agents": [)");
             EXPECT_TRUE(core::json_parse(text_of(dot / "agents.json"))) << "the crew in use took its place";
             EXPECT_EQ(text_of(dot / "tasks.json"), kOldTasks);
         }},
        {"a damaged processes.json",
         [&](const fs::path& p, const fs::path&) { write(p / ".tessaloo" / "processes.json", R"({"processes": [)"); },
         {"The processes could not be read"}, "processes.broken-1.json", "|", builtin,
         [](const fs::path& dot, const fs::path&) {
             EXPECT_EQ(text_of(dot / "processes.broken-1.json"), R"({"processes": [)");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path root = fresh_folder("files");
        const fs::path folder = root / "p";
        const fs::path elsewhere = root / "elsewhere";
        fs::create_directories(elsewhere);
        row.make(folder, elsewhere);
        // The files to check lie behind the link in that row and in the project in the others. It
        // has to be worked out after make, which creates the link.
        const fs::path dot = fs::is_symlink(folder / ".tessaloo") ? elsewhere : folder / ".tessaloo";
        std::string first_tasks;
        // Each open gets a new window over the same folders, so only what is on the disk carries
        // over from the first to the second.
        for (int open = 1; open <= 2; ++open) {
            SCOPED_TRACE("open " + std::to_string(open));
            Window window(root / "settings");
            app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
            ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
            ASSERT_TRUE(window.project.open);
            std::vector<std::string> titles;
            for (const app::ProjectToast& toast : window.project.toasts) titles.push_back(toast.title);
            // A file kept aside is read whole the next time: only the link is refused again.
            const bool said_again = row.name == "a linked .tessaloo";
            // The condition covers the whole "or": the row's titles are expected at the first
            // open, and at the second only for the link. The other rows must then be silent.
            EXPECT_EQ(titles, open == 1 || said_again ? row.titles : std::vector<std::string>{});
            if (open == 1 && !row.detail.empty()) {
                EXPECT_TRUE(std::ranges::any_of(window.project.toasts, [&](const app::ProjectToast& toast) {
                    return toast.detail.find(row.detail) != std::string::npos;
                })) << "no toast says " << row.detail;
            }
            // Checked at both opens, because renumbering twice would do harm: the job's 2 would
            // become 1, and the task's 1 would lose its agent.
            EXPECT_EQ(agents_of(window.app.tasks.work.store), row.agents);
            std::vector<std::string> crew;
            for (const agents::CrewMember& member : window.app.tasks.work.crew.members) crew.push_back(member.name);
            EXPECT_EQ(crew, row.crew);
            if (open == 1) {
                // Runs with the window still open and without a settle, so the files it finds were
                // written by the open itself, not by a later save.
                row.check(dot, elsewhere);
                first_tasks = text_of(dot / "tasks.json");
            } else {
                // For a row without a tasks.json both texts are empty, so the comparison also
                // fails if the second open creates one with content.
                EXPECT_EQ(text_of(dot / "tasks.json"), first_tasks) << "a later open changed the tasks";
            }
        }
        fs::remove_all(root);
    }
}

// A cloned project's processes.json lists its commands: they are shown, and
// none runs until the user starts it.
TEST(ProjectOpen, the_commands_of_a_processes_file_do_not_run_at_the_open) {
    const fs::path root = fresh_folder("cloned");
    const fs::path folder = root / "p";
    // The command would create this file, so its absence shows that nothing ran. It lies outside
    // the project folder, where the open has no reason to write.
    const fs::path ran = root / "ran";
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(folder / ".tessaloo" / "processes.json"),
                                        R"({"processes": [{"name": "web", "dir": "", "cmd": "touch )" +
                                            core::path_to_utf8(ran) + R"("}]})"));
    Window window(root / "settings");
    app::open_project_folder(window.app, window.project, core::path_to_utf8(folder));
    ASSERT_TRUE(test::finish_opening(window.app, window.project, window.channel.events));
    ASSERT_TRUE(window.project.open);
    // A list of commands is a normal file and no cause for a notice; the entry's own state tells
    // the user that it has not run.
    EXPECT_TRUE(window.project.toasts.empty());
    const auto& entries = window.app.services.work.store.entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record.name, "web");
    // The entry is listed but idle, and from_file keeps the mark that the command came from the
    // project and not from the user.
    EXPECT_EQ(entries[0].state, services::RunState::Idle);
    EXPECT_TRUE(entries[0].from_file) << "it waits for the user's yes";
    // The idle step runs as well before the check, so a start put off until after the open would
    // have had its chance.
    window.settle();
    EXPECT_FALSE(fs::exists(ran));
    fs::remove_all(root);
}
