#include "app/notes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/actions.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/frame.h"
#include "space/notes/notestore.h"
#include "app/panes/route.h"
#include "term/vt.h"

namespace app {
namespace {

App window_with_panes(std::size_t count) {
    App app;
    app.palettes = core::builtin_palettes();
    app.frame_width = 1280;
    app.frame_height = 800;
    app.pane_fonts.current.pane = std::make_unique<render::SizedFont>(terminal_font(SettingChoices{0, 2, 0, 0}, 1));
    for (std::size_t i = 0; i < count; ++i) {
        Pane pane;
        pane.id = 10 + i;
        pane.grid = term::new_terminal(80, 24);
        app.panes.push_back(std::move(pane));
    }
    app.project.open = core::new_workspace("/nowhere/site");
    return app;
}

void ctrl_shift(App& app, const char* letter) {
    app.modifiers = {true, true, false};
    route_key(app, std::string(letter));
    app.modifiers = {};
}

TEST(Notes, the_workspace_note_key_opens_it_with_the_keyboard_and_a_resize_keeps_it) {
    App app = window_with_panes(2);
    ctrl_shift(app, "E");
    ASSERT_TRUE(app.notes.open);
    EXPECT_TRUE(app.notes.focused);
    route_key(app, std::string("plan"));
    EXPECT_EQ(app.workspace_note.text, "plan");
    EXPECT_TRUE(app.project.save_deadline.has_value());  // saved a second later
    app.frame_width = 900;
    app.frame_height = 600;
    fit_terminals(app);
    EXPECT_TRUE(app.notes.focused);
    route_key(app, plat::KeyCode::Enter);
    route_key(app, std::string("x"));
    EXPECT_EQ(app.workspace_note.text, "plan\nx");
    ctrl_shift(app, "e");
    EXPECT_FALSE(app.notes.open);
    // With no project there is no workspace note to open.
    app.project.open.reset();
    ctrl_shift(app, "E");
    EXPECT_FALSE(app.notes.open);
}

TEST(Notes, a_pane_note_loses_the_keyboard_only_when_its_card_is_gone) {
    App app = window_with_panes(3);  // two cards a screen: pane 2 is on the second screen
    app.focused = 2;
    ctrl_shift(app, "J");
    ASSERT_TRUE(app.notes.open);
    ASSERT_EQ(app.notes.pane, 12u);
    fit_terminals(app);
    EXPECT_TRUE(app.notes.focused);
    app.focused = 0;  // its card leaves the screen
    fit_terminals(app);
    EXPECT_FALSE(app.notes.focused);
    route_key(app, std::string("z"));
    EXPECT_EQ(app.panes[2].note.text, "");
}

TEST(Notes, a_note_written_from_the_shell_shows_in_the_panel) {
    App app = window_with_panes(1);
    ASSERT_TRUE(answer_note(app, {10, "write", "from\tshell\r\n"}).ok);
    ctrl_shift(app, "J");
    notes::NoteText* shown = shown_note(app);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "from  shell\n");
    paint_frame(app, std::nullopt);
    EXPECT_TRUE(app.notes.cache.layout.usable());
    EXPECT_EQ(app.notes.cache.layout.index.lines.size(), 2u);
    // Typing in it continues the shell's text.
    route_key(app, std::string("more"));
    EXPECT_EQ(answer_note(app, {10, "read", ""}).body, "from  shell\nmore");
}

TEST(Notes, a_press_outside_the_card_hands_the_keyboard_back) {
    App app = window_with_panes(1);
    ctrl_shift(app, "E");
    route_key(app, std::string("words here"));
    paint_frame(app, std::nullopt);
    const core::Rect area = app.notes.cache.text_area;
    EXPECT_TRUE(note_editor_press(app, area.x + 1, area.y + 2));
    EXPECT_EQ(app.workspace_note.caret, 0u);
    notes_release(app);
    EXPECT_FALSE(note_editor_press(app, 2, app.frame_height - 2));
    EXPECT_FALSE(app.notes.focused);
    EXPECT_TRUE(app.notes.open);
}

core::Style bold() {
    core::Style s;
    s.bold = true;
    return s;
}

TEST(NoteStore, notes_with_styles_go_through_the_workspace_file) {
    notes::NoteText pane_note = notes::note_from_saved("todo: ship", {{0, 4, bold()}}, 18, 2);
    notes::NoteText workspace_note = notes::note_from_saved("plan\nnext", {{5, 9, bold()}}, 0, 1);

    core::Workspace record = core::new_workspace("/nowhere/site");
    record.note = notes::workspace_note_record(workspace_note, std::nullopt);
    core::CanvasNode card;
    card.n = 1;
    card.w = card.h = 300;
    card.extra.push_back({"note", *notes::pane_note_json(pane_note)});
    record.sessions[0].nodes.push_back(card);

    const std::string file = core::json_to_text(core::workspace_to_json(record, false));
    auto parsed = core::json_parse(file);
    ASSERT_TRUE(parsed);
    auto read = core::workspace_from_json(*parsed, "/nowhere/site");
    ASSERT_TRUE(read);

    const notes::NoteText back = notes::workspace_note_from_record(read->note);
    EXPECT_EQ(back.text, "plan\nnext");
    EXPECT_EQ(back.runs, workspace_note.runs);
    EXPECT_EQ(back.spacing, 1);
    EXPECT_EQ(back.size, notes::default_note_size);
    EXPECT_FALSE(back.dirty);

    ASSERT_EQ(read->sessions[0].nodes.size(), 1u);
    const notes::NoteText pane_back = notes::pane_note_from_json(read->sessions[0].nodes[0].extra[0].value);
    EXPECT_EQ(pane_back.text, "todo: ship");
    EXPECT_EQ(pane_back.runs, pane_note.runs);
    EXPECT_EQ(pane_back.size, 18);
    EXPECT_EQ(pane_back.spacing, 2);
}

TEST(NoteStore, older_and_damaged_values_load_their_text) {
    struct Case {
        const char* json;
        const char* text;
        core::SpanList runs;
    };
    const Case cases[] = {
        {R"("plain words")", "plain words", {}},  // the older form
        {R"({"text":"abc","styles":"1-99:b"})", "abc", {{1, 3, bold()}}},  // clipped to the text
        {R"({"text":"abc","styles":7,"size":"big","line":[]})", "abc", {}},
        {R"({"text":"a\r\nb","styles":"0-1:b;garbage"})", "a\nb", {{0, 1, bold()}}},
        {R"({"styles":"0-1:b"})", "", {}},
        {R"(12)", "", {}},
    };
    for (const Case& c : cases) {
        auto value = core::json_parse(c.json);
        ASSERT_TRUE(value) << c.json;
        const notes::NoteText note = notes::pane_note_from_json(*value);
        EXPECT_EQ(note.text, c.text) << c.json;
        EXPECT_EQ(note.runs, c.runs) << c.json;
    }
    // A plain note is written in the older form.
    EXPECT_EQ(core::json_to_compact_text(*notes::pane_note_json(notes::note_from_saved("x", {}, 0, 0))), R"("x")");
    EXPECT_FALSE(notes::pane_note_json(notes::NoteText{}).has_value());
}

TEST(NoteStore, an_unchanged_note_leaves_its_record_unchanged) {
    core::WorkspaceNote before;
    before.text = "abc";
    before.styles = "0-1:b;1-2:b";  // written by hand: two entries that read as one run
    before.size = 0;
    before.line = 1.2f;
    const notes::NoteText note = notes::workspace_note_from_record(before);
    const auto after = notes::workspace_note_record(note, before);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->styles, before.styles);
    EXPECT_EQ(after->size, 0.0f);
    EXPECT_EQ(after->line, 1.2f);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(NoteActions, toggle_format_save_and_close_guard) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessaloo-notes-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    App app = window_with_panes(2);
    app.project.open = core::new_workspace(folder.string());
    app.project.session_restored = true;
    Views views;

    apply_action(app, app.project, views, action::ToggleNote{std::nullopt});
    ASSERT_TRUE(app.notes.open);
    route_key(app, std::string("abc"));
    app.workspace_note.anchor = 0;
    apply_action(app, app.project, views, action::NoteCommand{0, 0});
    EXPECT_EQ(app.workspace_note.runs, (core::SpanList{{0, 3, bold()}}));
    EXPECT_TRUE(app.workspace_note.dirty);
    apply_action(app, app.project, views, action::SaveNote{});
    EXPECT_FALSE(app.notes.focused);
    EXPECT_FALSE(app.workspace_note.dirty);
    const core::WorkspaceLoad load = core::load_workspace(folder.string());
    ASSERT_TRUE(load.workspace.note);
    EXPECT_EQ(load.workspace.note->text, "abc");
    EXPECT_EQ(load.workspace.note->styles, "0-3:b");
    dispatch_command(app, app.project, views, command::ToggleWorkspaceNote{});
    EXPECT_FALSE(app.notes.open);

    // A pane whose note holds unsaved words shows it with its warning
    // instead of closing; closing it again drops the note and closes.
    app.panes[1].group.space = 7;  // not saved with the workspace
    app.panes[1].exited = true;    // no program runs there to ask about
    answer_note(app, {11, "write", "keep me"});
    apply_action(app, app.project, views, action::ClosePane{1});
    EXPECT_FALSE(app.panes[1].closing);
    EXPECT_TRUE(app.notes.open);
    EXPECT_EQ(app.notes.pane, 11u);
    EXPECT_TRUE(app.notes.warning);
    app.notes = NotesPanel{};
    app.focused = 1;
    ctrl_shift(app, "W");
    EXPECT_FALSE(app.panes[1].closing) << "the close key is refused the same way";
    EXPECT_EQ(app.notes.pane, 11u);
    EXPECT_TRUE(app.notes.warning);
    route_key(app, plat::KeyCode::Escape);  // the note keeps its card and warning
    ctrl_shift(app, "W");
    EXPECT_TRUE(app.panes[1].closing) << "a second close drops the note it showed";

    // A project pane's note goes with the workspace: closing saves it first
    // and nothing stops the close.
    answer_note(app, {10, "write", "saved on close"});
    app.panes[0].exited = true;
    app.notes = NotesPanel{};
    apply_action(app, app.project, views, action::ClosePane{0});
    EXPECT_TRUE(app.panes[0].closing);
    EXPECT_FALSE(app.notes.open);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(NoteEditorPointer, a_second_press_at_one_pixel_selects_a_word_and_a_drag_below_scrolls) {
    App app = window_with_panes(1);
    ctrl_shift(app, "E");
    std::string text = "alpha beta";
    for (int i = 0; i < 80; ++i) text += "\nline";
    route_key(app, text);
    app.workspace_note.anchor = app.workspace_note.caret = 0;
    app.notes.cache.layout.scroll_to_caret = true;
    paint_frame(app, std::nullopt);
    const core::Rect area = app.notes.cache.text_area;
    ASSERT_TRUE(app.notes.cache.has_scrollbar);

    const std::int32_t x = area.x + 2, y = area.y + 3;
    ASSERT_TRUE(note_editor_press(app, x, y));
    notes_release(app);
    EXPECT_EQ(app.workspace_note.anchor, app.workspace_note.caret);
    ASSERT_TRUE(note_editor_press(app, x, y));  // well within 0.4 s
    notes_release(app);
    EXPECT_EQ(app.workspace_note.anchor, 0u);
    EXPECT_EQ(app.workspace_note.caret, 5u);  // "alpha"
    // One pixel away only moves the caret.
    app.notes.last_press.reset();
    note_editor_press(app, x, y);
    notes_release(app);
    note_editor_press(app, x + 1, y);
    EXPECT_EQ(app.workspace_note.anchor, app.workspace_note.caret);

    // A selection drag 40 pixels below the text scrolls by 20 each move.
    const float before = app.notes.cache.scroll;
    ASSERT_TRUE(notes_pointer_move(app, x, area.y + area.h - 1 + 40));
    EXPECT_EQ(app.notes.cache.scroll, before + 20);
    notes_pointer_move(app, x, area.y + area.h - 1 + 40);
    EXPECT_EQ(app.notes.cache.scroll, before + 40);
    EXPECT_GT(app.workspace_note.caret, app.workspace_note.anchor);
    notes_release(app);
    EXPECT_FALSE(notes_pointer_move(app, x, y));  // the drag ended
}

TEST(NoteEditorPointer, the_wheel_scrolls_and_ctrl_wheel_sizes_the_text) {
    App app = window_with_panes(1);
    ctrl_shift(app, "E");
    std::string text = "top";
    for (int i = 0; i < 80; ++i) text += "\nline";
    route_key(app, text);
    paint_frame(app, std::nullopt);
    app.notes.cache.scroll = 0;
    ASSERT_TRUE(notes_wheel(app, -1));
    EXPECT_EQ(app.notes.cache.scroll, 3.0f * float(app.notes.cache.line_height));
    app.modifiers.control = true;
    app.workspace_note.anchor = 0;
    app.workspace_note.caret = 3;
    ASSERT_TRUE(notes_wheel(app, 1));
    ASSERT_EQ(app.workspace_note.runs.size(), 1u);
    EXPECT_EQ(app.workspace_note.runs[0].style.size, 16);
}

}  // namespace
}  // namespace app
