// Spaces beside the project, over a test pane list.
#include "space/views/spaces.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file.h"
#include "core/path.h"
#include "core/spaces.h"
#include "tests/space/views/spaces_host.h"

namespace fs = std::filesystem;

namespace {

struct Window : TestPanes {
    views::SpacesState views;
    std::vector<core::Space> spaces;  // the saved list
};

struct Folders {
    fs::path root = fs::temp_directory_path() / "tessaloo-views";
    Folders() {
        fs::remove_all(root);
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) fs::create_directories(root / name);
    }
    ~Folders() { fs::remove_all(root); }
    std::string operator()(const char* name) const { return core::path_to_utf8(root / name); }
};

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
    auto six = saved("six", {folder("a"), folder("b"), folder("c"), folder("d"), folder("e"), folder("f")},
                     {"first note", "second"});
    six.note_styles = {"", "0-3:b"};
    six.note_size = {14, 20};
    six.note_line = {1, 1.5f};
    ASSERT_EQ(views::open_saved_space(window.views, six, window.host()), std::nullopt);
    ASSERT_EQ(window.panes.size(), 4u);
    EXPECT_EQ(window.panes[0].note.text, "first note");
    // The second note keeps its styles, size and spacing.
    EXPECT_EQ(window.panes[1].note.runs, (core::SpanList{{0, 3, core::Style{.bold = true}}}));
    EXPECT_EQ(window.panes[1].note.size, 20);
    EXPECT_EQ(window.panes[1].note.spacing, 2);
    EXPECT_EQ(window.panes[3].start_folder, folder("d"));
    ASSERT_EQ(window.views.spaces.size(), 1u);
    EXPECT_EQ(window.views.active_space, window.views.spaces[0].id);
    EXPECT_TRUE(window.views.space_view);
    EXPECT_EQ(window.focused, 0u);
    EXPECT_FALSE(views::space_has_room(window.views, window.host().panes()));
    window.panes[1].closing = true;
    EXPECT_TRUE(views::space_has_room(window.views, window.host().panes()));

    // The same folder again switches to the open space.
    window.views.space_view = false;
    ASSERT_EQ(views::open_saved_space(window.views, saved("again", {folder("a") + "/"}), window.host()), std::nullopt);
    EXPECT_EQ(window.views.spaces.size(), 1u);
    EXPECT_TRUE(window.views.space_view);
    EXPECT_EQ(window.panes.size(), 4u);
}

TEST(Views, five_spaces_at_most_and_a_gone_folder_opens_nothing) {
    Folders folder;
    Window window;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        ASSERT_EQ(views::open_saved_space(window.views, saved(name, {folder(name)}), window.host()), std::nullopt);
    }
    EXPECT_EQ(window.panes.size(), 5u);
    EXPECT_TRUE(views::open_saved_space(window.views, saved("f", {folder("f")}), window.host()));
    EXPECT_EQ(window.views.spaces.size(), 5u);
    views::close_space(window.views, window.views.spaces[0].id, window.host());
    EXPECT_TRUE(views::open_saved_space(window.views, saved("gone", {folder("a") + "/missing"}), window.host()));
    EXPECT_EQ(window.views.spaces.size(), 4u);
    EXPECT_EQ(window.panes.size(), 5u);  // the closed space's pane is fading, not gone
}

TEST(Views, closing_spaces_moves_the_view_and_the_focus) {
    Folders folder;
    Window window;
    window.add_project_pane();  // a project pane
    for (const char* name : {"a", "b"}) {
        ASSERT_EQ(views::open_saved_space(window.views, saved(name, {folder(name)}), window.host()), std::nullopt);
    }
    const std::uint64_t first = window.views.spaces[0].id, second = window.views.spaces[1].id;
    views::switch_view(window.views, true, first, window.host());
    EXPECT_EQ(window.focused, 1u);
    views::close_space(window.views, first, window.host());
    EXPECT_EQ(window.views.active_space, second);  // the space now in its place
    EXPECT_EQ(window.focused, 2u);
    // The last space gone, the project's tab is the one shown, and its
    // remembered pane takes the focus.
    window.views.project_remembered_pane = window.panes[0].id;
    views::close_space(window.views, second, window.host());
    EXPECT_FALSE(window.views.space_view);
    EXPECT_EQ(window.views.active_space, std::nullopt);
    EXPECT_EQ(window.focused, 0u);
}

TEST(Views, saving_a_space_writes_its_live_terminals_and_their_notes) {
    Folders folder;
    const fs::path settings = folder.root / "settings";
    Window window;
    ASSERT_EQ(views::open_saved_space(window.views, saved("work", {folder("a"), folder("b")}, {"first", ""}), window.host()),
              std::nullopt);
    ASSERT_EQ(window.panes.size(), 2u);
    const std::uint64_t id = *window.views.active_space;
    notes::NoteText& note = window.panes[1].note;
    note.text = "second";
    note.size = 18;
    note.spacing = 2;
    note.dirty = true;

    auto written = views::save_space(window.views, window.spaces, core::path_to_utf8(settings), id, window.host());
    ASSERT_TRUE(written) << written.error();
    EXPECT_FALSE(note.dirty);
    EXPECT_EQ(note.saved_text, "second");
    core::SpacesLoad load = core::read_spaces(core::path_to_utf8(settings));
    ASSERT_EQ(load.spaces.size(), 1u);
    const core::Space& space = load.spaces[0];
    EXPECT_EQ(space.name, "work");
    EXPECT_EQ(space.dir, folder("a"));
    EXPECT_EQ(space.dirs, (std::vector<std::string>{folder("a"), folder("b")}));
    EXPECT_EQ(space.notes, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(space.note_line.size(), 2u);
    EXPECT_FLOAT_EQ(space.note_line[1], 1.5f);
    EXPECT_FLOAT_EQ(space.note_size[1], 18.0f);

    // A closing pane is left out; saving again replaces the space of that name.
    window.panes[0].closing = true;
    ASSERT_TRUE(views::save_space(window.views, window.spaces, core::path_to_utf8(settings), id, window.host()));
    load = core::read_spaces(core::path_to_utf8(settings));
    ASSERT_EQ(load.spaces.size(), 1u);
    EXPECT_EQ(load.spaces[0].dirs, (std::vector<std::string>{folder("b")}));
    EXPECT_EQ(views::save_space(window.views, window.spaces, core::path_to_utf8(settings), id + 7, window.host()).value(), std::nullopt);

    // A file in the place of the settings folder: the note stays unsaved.
    fs::remove_all(settings);
    ASSERT_TRUE(core::write_file_atomic(core::path_to_utf8(settings), "not a folder"));
    note.text = "third";
    note.dirty = true;
    EXPECT_FALSE(views::save_space(window.views, window.spaces, core::path_to_utf8(settings), id, window.host()));
    EXPECT_TRUE(note.dirty);
    EXPECT_EQ(note.saved_text, "second");
}
