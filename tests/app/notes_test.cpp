#include "app/hosts/notes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/frame.h"
#include "app/route.h"
#include "app/viewframe.h"
#include "app/panes/pane.h"
#include "app/panes/cards.h"
#include "app/layout.h"
#include "app/project/project.h"
#include "core/spaces.h"
#include "term/vt.h"
#include "tests/core/temp_folder.h"

// The notes as the whole window drives them: which cards the board shows,
// and the actions, the close path and the workspace file. The panel's own
// behaviour is tested over a test host in tests/space/notes/.

namespace app {
namespace {

App window_with_panes(std::size_t count) {
    App app;
    app.settings.palettes = core::builtin_palettes();
    app.screen.frame_width = 1280;
    app.screen.frame_height = 800;
    app.terminals.pane_fonts.current.pane = std::make_unique<render::SizedFont>(terminal_font(SettingChoices{0, 2, 0, 0}, 1));
    for (std::size_t i = 0; i < count; ++i) {
        Pane pane;
        pane.id = 10 + i;
        pane.grid = term::new_terminal(80, 24);
        app.terminals.panes.push_back(std::move(pane));
    }
    app.project.open = core::new_workspace("/nowhere/site");
    return app;
}

void ctrl_shift(App& app, const char* letter) {
    app.terminals.modifiers = {true, true, false};
    route_key(app, std::string(letter));
    app.terminals.modifiers = {};
}

TEST(Notes, a_pane_note_loses_the_keyboard_only_when_its_card_is_gone) {
    App app = window_with_panes(3);  // two cards a screen: pane 2 is on the second screen
    app.terminals.focused = 2;
    ctrl_shift(app, "J");
    ASSERT_TRUE(app.notes.panel.open);
    ASSERT_EQ(app.notes.panel.pane, 12u);
    fit_terminals(app);
    EXPECT_TRUE(app.notes.panel.focused);
    app.terminals.focused = 0;  // its card leaves the screen
    fit_terminals(app);
    EXPECT_FALSE(app.notes.panel.focused);
    route_key(app, std::string("z"));
    EXPECT_EQ(app.terminals.panes[2].note.text, "");
}

// The note card leaves the pane headers in view, and a header it still
// lies over (a lower row's) is not drawn through it.
TEST(Notes, the_note_card_lies_below_the_pane_headers_and_hides_those_it_covers) {
    struct Case {
        std::size_t panes;
        bool four_per_screen;
        const char* keys;  // E: the workspace note, J: the focused pane's
    };
    for (const Case& c : {Case{1, false, "E"}, Case{1, false, "J"}, Case{2, false, "E"}, Case{2, false, "J"},
                          Case{4, true, "E"}, Case{4, true, "J"}}) {
        App app = window_with_panes(c.panes);
        app.settings.derived.four_per_screen = c.four_per_screen;
        app.ui.view.ui = std::make_unique<quorl::Ctx>();
        app.terminals.focused = c.panes - 1;
        ctrl_shift(app, c.keys);
        ASSERT_TRUE(app.notes.panel.open);
        const std::optional<core::Rect> card = note_card_place(app);
        ASSERT_TRUE(card);
        const std::vector<PaneCard> cards = app_pane_cards(app);
        ASSERT_EQ(cards.size(), c.panes);
        const std::vector<std::optional<core::Rect>> shown = views_header_bands(app, cards);
        const std::string what = std::to_string(c.panes) + " panes, Ctrl+Shift+" + c.keys;
        std::size_t drawn = 0;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const core::Rect band = *card_header_band(cards, i, pane_content_rect(app), app.window.scale);
            const bool under = band.x < card->x + card->w && card->x < band.x + band.w &&
                               band.y < card->y + card->h && card->y < band.y + band.h;
            if (band.y == cards.front().card.y + 1) {
                EXPECT_FALSE(under) << what << ": the first row's header " << i;
            }
            if (under) {
                EXPECT_FALSE(shown[i]) << what << ": header " << i << " is drawn through the card";
            }
            drawn += shown[i] ? 1 : 0;
        }
        EXPECT_GT(drawn, 0u) << what;
        // A pane's note lies over its own card.
        if (c.keys[0] == 'J') {
            const core::Rect own = cards[c.panes - 1].card;
            EXPECT_TRUE(card->x >= own.x && card->x + card->w <= own.x + own.w && card->y >= own.y &&
                        card->y + card->h <= own.y + own.h)
                << what;
        }
    }
}

core::Style bold() {
    core::Style s;
    s.bold = true;
    return s;
}

TEST(NoteActions, toggle_format_save_and_close_guard) {
    const std::filesystem::path folder = make_unique_temp_folder("tessaloo-notes-test");
    App app = window_with_panes(2);
    app.project.open = core::new_workspace(folder.string());
    app.project.session_restored = true;

    dispatch(app, views::act::ToggleNotes{~std::uint64_t{0}});  // the workspace note
    ASSERT_TRUE(app.notes.panel.open);
    route_key(app, std::string("abc"));
    app.notes.workspace_note.anchor = 0;
    dispatch(app, views::act::NoteFormat{views::act::NoteCommand::Bold, 0});  // bold
    EXPECT_EQ(app.notes.workspace_note.runs, (core::SpanList{{0, 3, bold()}}));
    EXPECT_TRUE(app.notes.workspace_note.dirty);
    dispatch(app, views::act::SaveSpace{});
    EXPECT_FALSE(app.notes.panel.focused);
    EXPECT_FALSE(app.notes.workspace_note.dirty);
    const core::WorkspaceLoad load = core::load_workspace(folder.string());
    ASSERT_TRUE(load.workspace.note);
    EXPECT_EQ(load.workspace.note->text, "abc");
    EXPECT_EQ(load.workspace.note->styles, "0-3:b");
    dispatch(app, views::act::ToggleWorkspaceNote{});
    EXPECT_FALSE(app.notes.panel.open);

    // A space pane whose note holds unsaved words shows it with its warning
    // instead of closing, at every close until its space is saved.
    views::OpenSpace space;
    space.id = 7;
    space.name = "docs";
    space.folder = folder.string();
    app.views.open.spaces.push_back(space);
    app.project.settings_dir = (folder / "settings").string();
    app.terminals.panes[1].group.space = 7;  // not saved with the workspace
    app.terminals.panes[1].exited = true;    // no program runs there to ask about
    app.terminals.panes[1].start_folder = folder.string();
    answer_note(app.terminals, app.notes, app.screen, {11, "write", "keep me"});
    dispatch(app, views::act::CloseTerminal{app.terminals.panes[1].id});
    EXPECT_FALSE(app.terminals.panes[1].closing);
    EXPECT_TRUE(app.notes.panel.open);
    EXPECT_EQ(app.notes.panel.pane, 11u);
    EXPECT_TRUE(app.notes.panel.warning);
    app.notes.panel = notes::NotesPanel{};
    app.terminals.focused = 1;  // on its space's view, which shows it
    app.views.open.space_view = true;
    app.views.open.active_space = 7;
    ctrl_shift(app, "W");
    EXPECT_FALSE(app.terminals.panes[1].closing) << "the close key is refused the same way";
    EXPECT_EQ(app.notes.panel.pane, 11u);
    EXPECT_TRUE(app.notes.panel.warning);
    route_key(app, plat::KeyCode::Escape);  // the note goes; the warning was seen
    EXPECT_FALSE(app.notes.panel.open);
    ctrl_shift(app, "W");
    EXPECT_FALSE(app.terminals.panes[1].closing) << "a space's note is not dropped by a second close";
    EXPECT_EQ(app.notes.panel.pane, 11u);
    dispatch(app, views::act::CloseSpace{7});
    EXPECT_EQ(app.views.open.spaces.size(), 1u) << "nor does its space close over it";
    // Ctrl+S in the note saves its space with it; then the pane closes.
    app.notes.panel.focused = true;
    app.terminals.modifiers = {false, true, false};
    route_key(app, std::string("s"));
    app.terminals.modifiers = {};
    EXPECT_FALSE(app.terminals.panes[1].note.dirty);
    const core::SpacesLoad saved = core::read_spaces(app.project.settings_dir);
    ASSERT_EQ(saved.spaces.size(), 1u);
    EXPECT_EQ(saved.spaces[0].name, "docs");
    EXPECT_EQ(saved.spaces[0].notes, (std::vector<std::string>{"keep me"}));
    ASSERT_EQ(app.views.saved.size(), 1u) << "the saved-spaces popup lists it";
    ctrl_shift(app, "W");
    EXPECT_TRUE(app.terminals.panes[1].closing);

    // A project pane's note goes with the workspace: closing saves it first
    // and nothing stops the close.
    answer_note(app.terminals, app.notes, app.screen, {10, "write", "saved on close"});
    app.terminals.panes[0].exited = true;
    app.notes.panel = notes::NotesPanel{};
    dispatch(app, views::act::CloseTerminal{app.terminals.panes[0].id});
    EXPECT_TRUE(app.terminals.panes[0].closing);
    EXPECT_FALSE(app.notes.panel.open);
    std::filesystem::remove_all(folder);
}

// The notes in the workspace file: a note's pane card, keyed "note".
std::vector<std::string> saved_pane_notes(const std::filesystem::path& folder) {
    std::vector<std::string> notes;
    const core::WorkspaceLoad load = core::load_workspace(folder.string());
    for (const core::WorkspaceSession& session : load.workspace.sessions)
        for (const core::CanvasNode& node : session.nodes)
            for (const core::JsonMember& member : node.extra)
                if (member.key == pane_note_key) notes.push_back(core::json_to_compact_text(member.value));
    return notes;
}

// What the workspace file holds of the panes' notes: a project pane's note,
// changed, is written by the next save (scheduled, or the save of
// everything) and then counts as saved; a note of a pane that belongs to a
// space is never written and stays unsaved.
TEST(NoteActions, a_project_panes_changed_note_is_written_and_a_spaces_pane_note_is_not) {
    const std::filesystem::path folder = make_unique_temp_folder("tessaloo-notes-save-test");
    App app = window_with_panes(2);
    app.project.open = core::new_workspace(folder.string());
    app.project.session_restored = true;
    app.terminals.panes[1].group.space = 7;
    save_workspace_now(workspace_sources(app), app.project);
    EXPECT_TRUE(saved_pane_notes(folder).empty());

    notes::apply_note_request(app.terminals.panes[0].note, "write", "first words");
    notes::apply_note_request(app.terminals.panes[1].note, "write", "space words");
    const Project::Clock::time_point now = Project::Clock::now();
    note_workspace_changes(workspace_sources(app), app.project, now);
    ASSERT_TRUE(app.project.save_deadline) << "a changed note asks for a save";
    EXPECT_FALSE(save_if_due(workspace_sources(app), app.project, now));
    EXPECT_TRUE(saved_pane_notes(folder).empty()) << "nothing is written before the save is due";
    EXPECT_TRUE(save_if_due(workspace_sources(app), app.project, now + workspace_save_delay));
    notes::mark_written(app.notes, notes_host(app));
    EXPECT_EQ(saved_pane_notes(folder), (std::vector<std::string>{"\"first words\""}));
    EXPECT_FALSE(app.terminals.panes[0].note.dirty);
    EXPECT_TRUE(app.terminals.panes[1].note.dirty) << "the file does not hold it";

    // Changed again, the save of everything (as when a pane closes or the
    // window quits) writes the change at once.
    notes::apply_note_request(app.terminals.panes[0].note, "write", "second words");
    ASSERT_TRUE(app.terminals.panes[0].note.dirty);
    save_everything(workspace_sources(app), app.project);
    notes::mark_written(app.notes, notes_host(app));
    EXPECT_EQ(saved_pane_notes(folder), (std::vector<std::string>{"\"second words\""}));
    EXPECT_FALSE(app.terminals.panes[0].note.dirty);
    EXPECT_TRUE(app.terminals.panes[1].note.dirty);
    std::filesystem::remove_all(folder);
}

// A change of a note's styles alone, made with its keys, is written by the
// save that follows, and the note counts as saved only then: the
// workspace's note and a project pane's note alike.
TEST(NoteActions, a_change_of_styles_alone_is_written) {
    struct Case {
        bool pane;
        const char* key;
        const char* styles;
    };
    const Case cases[] = {{false, "b", "0-5:b"}, {false, "i", "0-5:i"}, {true, "b", "0-5:b"}, {true, "i", "0-5:i"}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.pane ? "pane note, Ctrl+" : "workspace note, Ctrl+") + c.key;
        const std::filesystem::path folder = make_unique_temp_folder("tessaloo-notes-styles-test");
        App app = window_with_panes(1);
        app.project.open = core::new_workspace(folder.string());
        app.project.session_restored = true;
        if (c.pane) ctrl_shift(app, "J");
        else dispatch(app, views::act::ToggleNotes{~std::uint64_t{0}});
        ASSERT_TRUE(app.notes.panel.focused) << what;
        notes::NoteText& note = c.pane ? app.terminals.panes[0].note : app.notes.workspace_note;
        route_key(app, std::string("hello"));
        save_everything(workspace_sources(app), app.project);
        notes::mark_written(app.notes, notes_host(app));
        ASSERT_FALSE(note.dirty) << what;

        note.anchor = 0;
        note.caret = 5;
        app.terminals.modifiers = {false, true, false};
        route_key(app, std::string(c.key));
        app.terminals.modifiers = {};
        ASSERT_TRUE(note.dirty) << what;
        const Project::Clock::time_point now = Project::Clock::now();
        note_workspace_changes(workspace_sources(app), app.project, now);
        ASSERT_TRUE(app.project.save_deadline) << what << ": the change asks for a save";
        EXPECT_TRUE(save_if_due(workspace_sources(app), app.project, *app.project.save_deadline));
        notes::mark_written(app.notes, notes_host(app));
        EXPECT_FALSE(note.dirty) << what;
        if (c.pane) {
            const std::vector<std::string> saved = saved_pane_notes(folder);
            ASSERT_EQ(saved.size(), 1u) << what;
            EXPECT_NE(saved[0].find(std::string("\"styles\":\"") + c.styles + "\""), std::string::npos)
                << what << ": " << saved[0];
        } else {
            const core::WorkspaceLoad load = core::load_workspace(folder.string());
            ASSERT_TRUE(load.workspace.note) << what;
            EXPECT_EQ(load.workspace.note->styles, c.styles) << what;
        }
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace app
