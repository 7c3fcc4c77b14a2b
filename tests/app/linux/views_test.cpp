// Spaces beside the project, with /bin/sh panes.
#include "app/views.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "core/file.h"
#include "core/path.h"
#include "core/spaces.h"

namespace fs = std::filesystem;

namespace {

// The calls under test take the App and the Views as two arguments. The tests pass this separate
// views member, so the spaces show up here and not in app.views.
struct Window {
    // Must stay above channel: members are initialised in the order they are declared, and the
    // channel is made from the flag.
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    app::Views views;
    Window() {
        app.wake = channel.wake;
        app.settings.derived.shell = "/bin/sh";
    }
    // Ends the shells while the channel and the App still exist, since members are destroyed only
    // after this body has run.
    ~Window() { app::close_all_panes(app); }
};

// Makes six empty folders for the shells to start in. The tests declare it before Window, so it is
// destroyed after it and the folders outlive the panes.
struct Folders {
    fs::path root = fs::temp_directory_path() / "tessaloo-views";
    Folders() {
        // The path is the same on every run, so anything left by a run that was cut short is
        // cleared first.
        fs::remove_all(root);
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) fs::create_directories(root / name);
    }
    ~Folders() { fs::remove_all(root); }
    std::string operator()(const char* name) const { return core::path_to_utf8(root / name); }
};

// Fills only the name, folders and notes; the note styles, sizes and line spacings stay empty
// unless a test sets them.
core::Space saved(std::string name, std::vector<std::string> dirs, std::vector<std::string> notes = {}) {
    core::Space space;
    space.name = std::move(name);
    space.dirs = std::move(dirs);
    space.notes = std::move(notes);
    return space;
}

}  // namespace

TEST(Views, a_saved_space_opens_its_first_four_terminals_with_their_notes) {
    Folders folder;
    Window window;
    // Six folders against a limit of four panes, and notes for only the first two: the lists in a
    // saved space may differ in length.
    auto six = saved("six", {folder("a"), folder("b"), folder("c"), folder("d"), folder("e"), folder("f")},
                     {"first note", "second"});
    six.note_styles = {"", "0-3:b"};
    six.note_size = {14, 20};
    // The saved value is a line height factor. Here 1.5 becomes spacing 2 in the pane, and the
    // saving test turns 2 back into 1.5.
    six.note_line = {1, 1.5f};
    // nullopt means that the space opened; a value is the refusal.
    ASSERT_EQ(app::open_saved_space(window.app, window.views, six), std::nullopt);
    ASSERT_EQ(window.app.terminals.panes.size(), 4u);
    EXPECT_EQ(window.app.terminals.panes[0].note.text, "first note");
    // The second note keeps its styles, size and spacing.
    EXPECT_EQ(window.app.terminals.panes[1].note.runs, (core::SpanList{{0, 3, core::Style{.bold = true}}}));
    EXPECT_EQ(window.app.terminals.panes[1].note.size, 20);
    EXPECT_EQ(window.app.terminals.panes[1].note.spacing, 2);
    // Folders are taken in order, so the fourth pane is in "d", and "e" and "f" get none.
    EXPECT_EQ(window.app.terminals.panes[3].start_folder, folder("d"));
    ASSERT_EQ(window.views.spaces.size(), 1u);
    EXPECT_EQ(window.views.active_space, window.views.spaces[0].id);
    EXPECT_TRUE(window.views.space_view);
    EXPECT_EQ(window.app.terminals.focused, 0u);
    EXPECT_FALSE(app::space_has_room(window.app, window.views));
    // A closing pane stays in the list until it has faded, but it no longer counts towards the
    // four.
    window.app.terminals.panes[1].closing = true;
    EXPECT_TRUE(app::space_has_room(window.app, window.views));

    // The same folder again switches to the open space.
    window.views.space_view = false;
    // The match is by folder, not by name, and a trailing slash makes no difference. No second
    // space and no new pane appear.
    ASSERT_EQ(app::open_saved_space(window.app, window.views, saved("again", {folder("a") + "/"})), std::nullopt);
    EXPECT_EQ(window.views.spaces.size(), 1u);
    EXPECT_TRUE(window.views.space_view);
    EXPECT_EQ(window.app.terminals.panes.size(), 4u);
}

TEST(Views, five_spaces_at_most_and_a_gone_folder_opens_nothing) {
    Folders folder;
    Window window;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        ASSERT_EQ(app::open_saved_space(window.app, window.views, saved(name, {folder(name)})), std::nullopt);
    }
    EXPECT_EQ(window.app.terminals.panes.size(), 5u);
    // The sixth folder exists, so only the limit of five can be the reason for this refusal.
    EXPECT_TRUE(app::open_saved_space(window.app, window.views, saved("f", {folder("f")})));
    EXPECT_EQ(window.views.spaces.size(), 5u);
    // Makes room first, so that the next refusal is due to the missing folder and not to the
    // limit.
    app::close_space(window.app, window.views, window.views.spaces[0].id);
    EXPECT_TRUE(app::open_saved_space(window.app, window.views, saved("gone", {folder("a") + "/missing"})));
    EXPECT_EQ(window.views.spaces.size(), 4u);
    EXPECT_EQ(window.app.terminals.panes.size(), 5u);  // the closed space's pane is fading, not gone
}

TEST(Views, closing_spaces_moves_the_view_and_the_focus) {
    Folders folder;
    Window window;
    ASSERT_EQ(app::spawn_terminal_pane(window.app, {}, {}, false), std::nullopt);  // a project pane
    for (const char* name : {"a", "b"}) {
        ASSERT_EQ(app::open_saved_space(window.app, window.views, saved(name, {folder(name)})), std::nullopt);
    }
    // Ids are copied because closing a space shifts the others in the list, after which spaces[0]
    // would be another one.
    const std::uint64_t first = window.views.spaces[0].id, second = window.views.spaces[1].id;
    app::switch_view(window.app, window.views, true, first);
    // Pane 0 belongs to the project, pane 1 to space "a" and pane 2 to space "b".
    EXPECT_EQ(window.app.terminals.focused, 1u);
    app::close_space(window.app, window.views, first);
    EXPECT_EQ(window.views.active_space, second);  // the space now in its place
    // The closed space's pane is still in the list while it fades, so the pane of "b" keeps index
    // 2.
    EXPECT_EQ(window.app.terminals.focused, 2u);
    app::close_space(window.app, window.views, second);
    // Closing the last space does not leave the space view by itself; the view is simply without
    // an active space.
    EXPECT_TRUE(window.views.space_view);
    EXPECT_EQ(window.views.active_space, std::nullopt);
    EXPECT_EQ(window.app.terminals.focused, 0u);  // the only live pane left: the project's

    // Back in the project view its remembered pane takes the focus.
    window.views.project_remembered_pane = window.app.terminals.panes[0].id;
    // The project's pane is remembered by id, while focused is an index, so the switch has to look
    // the pane up.
    app::switch_view(window.app, window.views, false, std::nullopt);
    EXPECT_EQ(window.app.terminals.focused, 0u);
    EXPECT_FALSE(window.views.space_view);
}

TEST(Views, saving_a_space_writes_its_live_terminals_and_their_notes) {
    Folders folder;
    // Lies inside the test's root folder, so it is removed with it.
    const fs::path settings = folder.root / "settings";
    Window window;
    ASSERT_EQ(app::open_saved_space(window.app, window.views, saved("work", {folder("a"), folder("b")}, {"first", ""})),
              std::nullopt);
    ASSERT_EQ(window.app.terminals.panes.size(), 2u);
    const std::uint64_t id = *window.views.active_space;
    // Refers to the pane's own note, so the edits act on the App and the checks below see what
    // saving did to it.
    notes::NoteText& note = window.app.terminals.panes[1].note;
    note.text = "second";
    note.size = 18;
    note.spacing = 2;
    // Set by hand because the text is changed directly here; saving has to clear it again.
    note.dirty = true;

    auto written = app::save_space(window.app, window.views, core::path_to_utf8(settings), id);
    ASSERT_TRUE(written) << written.error();
    EXPECT_FALSE(note.dirty);
    EXPECT_EQ(note.saved_text, "second");
    core::SpacesLoad load = core::read_spaces(core::path_to_utf8(settings));
    ASSERT_EQ(load.spaces.size(), 1u);
    const core::Space& space = load.spaces[0];
    EXPECT_EQ(space.name, "work");
    // dir repeats the first entry of dirs.
    EXPECT_EQ(space.dir, folder("a"));
    EXPECT_EQ(space.dirs, (std::vector<std::string>{folder("a"), folder("b")}));
    EXPECT_EQ(space.notes, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(space.note_line.size(), 2u);
    EXPECT_FLOAT_EQ(space.note_line[1], 1.5f);
    EXPECT_FLOAT_EQ(space.note_size[1], 18.0f);

    // A closing pane is left out; saving again replaces the space of that name.
    window.app.terminals.panes[0].closing = true;
    // The list still holds one space afterwards: the name "work" is what decides between replacing
    // and adding.
    ASSERT_TRUE(app::save_space(window.app, window.views, core::path_to_utf8(settings), id));
    load = core::read_spaces(core::path_to_utf8(settings));
    ASSERT_EQ(load.spaces.size(), 1u);
    EXPECT_EQ(load.spaces[0].dirs, (std::vector<std::string>{folder("b")}));
    // No space has this id. That is not an error: the call succeeds and returns an empty value,
    // unlike the failed write below.
    EXPECT_EQ(app::save_space(window.app, window.views, core::path_to_utf8(settings), id + 7).value(), std::nullopt);

    // A file in the place of the settings folder: the note stays unsaved.
    fs::remove_all(settings);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(settings), "not a folder"));
    note.text = "third";
    note.dirty = true;
    // The settings path is now a plain file, so nothing can be written beneath it.
    EXPECT_FALSE(app::save_space(window.app, window.views, core::path_to_utf8(settings), id));
    // After a failed save the note stays dirty and saved_text keeps the last text that reached the
    // disk, so the edit still counts as unsaved.
    EXPECT_TRUE(note.dirty);
    EXPECT_EQ(note.saved_text, "second");
}
