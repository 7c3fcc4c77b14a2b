/*
 * Runs the whole notes panel through its outer calls: keys, mouse, painting, shell requests,
 * saving and closing panes. Window plays the host. It holds the NotesState under test and a few
 * panes, and its NotesHost callbacks answer from those fields or record what was asked, such as
 * which space was saved. Tests then look both at state.panel and at those records. The pointer
 * tests paint first, since a paint fills in the text area, line height and scroll bar they aim by.
 */
#include "space/notes/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/palette.h"

namespace notes {
namespace {

constexpr std::int32_t window_width = 1280, window_height = 800;

struct TestPane {
    std::uint64_t id = 0;
    NoteText note;
    std::string title;
    bool closing = false;
    // Decides who saves the note: the pane's space if set, otherwise the workspace.
    bool in_space = false;
    bool card_shown = true;
};

// The notes in a window of panes, as the host shows it to them: the panel
// below a 40-pixel top bar, the project "site" open, the panes numbered
// from 10.
struct Window {
    NotesState state;
    std::vector<TestPane> panes;
    std::size_t focused = 0;
    std::optional<std::string> project = "site";
    bool save_scheduled = false;
    std::size_t workspace_saves = 0;
    std::vector<std::uint64_t> spaces_saved;  // by the pane whose space was saved
    term::KeyModifiers mods;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(window_width) * window_height);
    NotesHost host;

    explicit Window(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            TestPane pane;
            // Ids start at 10 so that they differ from the indexes; an index passed where an id
            // belongs finds no pane.
            pane.id = 10 + i;
            pane.title = "pane " + std::to_string(i);
            panes.push_back(std::move(pane));
        }
        // Gives out a pointer into panes, so edits reach the test's own note. The vector is filled
        // before this and doesn't grow afterwards, which keeps such pointers valid.
        host.pane = [this](std::uint64_t id) -> std::optional<PaneNote> {
            for (TestPane& pane : panes)
                if (pane.id == id) return PaneNote{&pane.note, pane.title, pane.closing, pane.in_space};
            return std::nullopt;
        };
        host.pane_id = [this](std::size_t index) -> std::optional<std::uint64_t> {
            if (index >= panes.size()) return std::nullopt;
            return panes[index].id;
        };
        host.focused = [this] { return focused; };
        host.focus = [this](std::size_t index) { focused = index; };
        host.card_shown = [this](std::uint64_t id) {
            for (const TestPane& pane : panes)
                if (pane.id == id) return pane.card_shown;
            return false;
        };
        host.project = [this] { return project; };
        host.saving_off = [] { return false; };
        host.schedule_save = [this] { save_scheduled = true; };
        // Just counts the call: the note's dirty flag is left as it was, unlike in save_space
        // below.
        host.save_now = [this] { ++workspace_saves; };
        host.save_changes = [] {};
        host.written = [] { return std::optional<WrittenNotes>(); };
        // Acts as a save that succeeded, clearing dirty on the pane's note; the test of stopped
        // closes needs this to let the pane go at last.
        host.save_space = [this](std::uint64_t id) {
            spaces_saved.push_back(id);
            for (TestPane& pane : panes)
                if (pane.id == id) pane.note.dirty = false;
        };
        host.clipboard = [] { return std::optional<std::string>(); };
        host.copy = [](std::string) {};
        host.look = [] {
            const core::TerminalPalette& palette = core::builtin_palettes()[core::kThemeDark];
            NotesLook look;
            look.area = {0, 40, window_width, window_height - 40};
            look.colours = {palette.ui_background, palette.ui_foreground, palette.border, palette.selection,
                            palette.muted};
            return look;
        };
        host.repaint = [] {};
    }
    // The callbacks capture this, so a copied Window would have a host that still acts on the
    // first one.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The namespace has to be spelled out, as the member of the same name hides the free function.
    bool key(const NoteKey& pressed) { return notes::key(state, pressed, mods, host); }
    void ctrl_shift(const char* letter) {
        mods = {true, true, false};
        key(std::string(letter));
        // Reset so that the plain keys a test sends next don't carry the modifiers along.
        mods = {};
    }
    void ctrl(const char* letter) {
        mods = {false, true, false};
        key(std::string(letter));
        mods = {};
    }
    void paint() {
        render::Canvas canvas = render::canvas_over(pixels.data(), window_width, window_height);
        notes::paint(state, canvas, host);
    }
    // What the App does with the note command line's request for a pane.
    std::optional<std::string> from_shell(std::uint64_t pane, std::string_view operation, std::string_view text) {
        for (TestPane& p : panes) {
            if (p.id != pane) continue;
            auto answer = apply_note_request(p.note, operation, text);
            // The note was changed without going through the panel, so the panel has to be told. A
            // request that gets no answer reports nothing.
            if (answer) pane_note_changed(state, pane);
            return answer;
        }
        return std::nullopt;
    }
};

TEST(Notes, the_workspace_note_key_opens_it_with_the_keyboard_and_a_resize_keeps_it) {
    Window w(2);
    w.ctrl_shift("E");
    ASSERT_TRUE(w.state.panel.open);
    EXPECT_TRUE(w.state.panel.focused);
    w.key(std::string("plan"));
    EXPECT_EQ(w.state.workspace_note.text, "plan");
    EXPECT_TRUE(w.save_scheduled);  // saved a second later
    // A resize moves the cards; the workspace note keeps the keyboard.
    for (TestPane& pane : w.panes) pane.card_shown = false;
    // The workspace note belongs to no pane, so hidden pane cards are no reason to take the
    // keyboard from it.
    keep_focus(w.state, w.host);
    EXPECT_TRUE(w.state.panel.focused);
    w.key(plat::KeyCode::Enter);
    w.key(std::string("x"));
    EXPECT_EQ(w.state.workspace_note.text, "plan\nx");
    // The shortcut takes either letter case, and closes the note if it is open.
    w.ctrl_shift("e");
    EXPECT_FALSE(w.state.panel.open);
    // With no project there is no workspace note to open.
    w.project.reset();
    w.ctrl_shift("E");
    EXPECT_FALSE(w.state.panel.open);
}

TEST(Notes, a_note_written_from_the_shell_shows_in_the_panel) {
    Window w(1);
    ASSERT_TRUE(w.from_shell(10, "write", "from\tshell\r\n"));
    w.ctrl_shift("J");
    NoteText* shown = shown_note(w.state, w.host);
    ASSERT_NE(shown, nullptr);
    // A tab is stored as two spaces and the carriage return is dropped.
    EXPECT_EQ(shown->text, "from  shell\n");
    w.paint();
    EXPECT_TRUE(w.state.panel.cache.layout.usable());
    // The line feed at the end opens a second, empty line.
    EXPECT_EQ(w.state.panel.cache.layout.index.lines.size(), 2u);
    // Typing in it continues the shell's text.
    w.key(std::string("more"));
    EXPECT_EQ(w.from_shell(10, "read", ""), "from  shell\nmore");
}

TEST(Notes, a_press_outside_the_card_hands_the_keyboard_back) {
    Window w(1);
    w.ctrl_shift("E");
    w.key(std::string("words here"));
    w.paint();
    const core::Rect area = w.state.panel.cache.text_area;
    // A point at the very start of the text moves the caret from the end of "words here" to 0, and
    // the card reports the press as taken.
    EXPECT_TRUE(press(w.state, area.x + 1, area.y + 2, false, w.host));
    EXPECT_EQ(w.state.workspace_note.caret, 0u);
    release(w.state);
    // The press isn't taken, so false comes back; the card loses the keyboard but stays open.
    EXPECT_FALSE(press(w.state, 2, window_height - 2, false, w.host));
    EXPECT_FALSE(w.state.panel.focused);
    EXPECT_TRUE(w.state.panel.open);
}

TEST(Notes, escape_in_the_note_closes_the_card_and_keeps_what_was_typed) {
    for (bool workspace : {true, false}) {
        Window w(1);
        w.ctrl_shift(workspace ? "E" : "J");
        ASSERT_TRUE(w.state.panel.open);
        w.key(std::string("keep"));
        EXPECT_TRUE(w.key(plat::KeyCode::Escape));
        // One Escape both closes the card and gives up the keyboard; there is no halfway state
        // with the card open and unfocused.
        EXPECT_FALSE(w.state.panel.open) << (workspace ? "workspace note" : "pane note");
        EXPECT_FALSE(w.state.panel.focused);
        // The next Escape is the panes' again, and the note opens with its text.
        EXPECT_FALSE(w.key(plat::KeyCode::Escape));
        w.ctrl_shift(workspace ? "E" : "J");
        NoteText* shown = shown_note(w.state, w.host);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text, "keep");
    }
}

TEST(Notes, ctrl_s_saves_the_note_with_its_owner_the_workspace_or_the_panes_space) {
    Window w(2);
    w.panes[1].in_space = true;
    w.ctrl_shift("E");
    w.key(std::string("plan"));
    w.ctrl("s");
    EXPECT_EQ(w.workspace_saves, 1u);
    EXPECT_TRUE(w.spaces_saved.empty());
    EXPECT_FALSE(w.state.panel.focused) << "the save gives the keyboard back";

    w.focused = 1;
    w.ctrl_shift("J");
    // The panel remembers the pane by its id, here 11 for index 1.
    ASSERT_EQ(w.state.panel.pane, 11u);
    w.key(std::string("space words"));
    ASSERT_TRUE(w.panes[1].note.dirty);
    w.ctrl("s");
    EXPECT_EQ(w.spaces_saved, (std::vector<std::uint64_t>{11}));
    EXPECT_EQ(w.workspace_saves, 1u) << "a space's note is not the workspace's";
    EXPECT_FALSE(w.panes[1].note.dirty);
    EXPECT_FALSE(w.state.panel.focused);

    // The notes editor's Save does the same as Ctrl+S.
    w.state.panel.focused = true;
    w.key(std::string("!"));
    save(w.state, w.host);
    EXPECT_EQ(w.spaces_saved, (std::vector<std::uint64_t>{11, 11}));
}

TEST(Notes, an_unsaved_space_note_stops_every_close_and_a_workspace_one_only_the_first) {
    Window w(2);
    w.panes[1].in_space = true;
    for (TestPane& pane : w.panes) {
        pane.note.text = "words";
        pane.note.dirty = true;  // the workspace's save could not write it
    }
    for (int close = 1; close <= 3; ++close) {
        EXPECT_TRUE(stops_close(w.state, 1, w.host)) << "close " << close << " of the space's pane";
        EXPECT_TRUE(w.state.panel.warning);
        EXPECT_EQ(w.state.panel.pane, 11u);
    }
    EXPECT_TRUE(stops_close(w.state, 0, w.host));
    EXPECT_EQ(w.state.panel.pane, 10u);
    // The note is still dirty here; it is the earlier stop for the same pane that lets this one
    // through. A pane in a space gets no such second chance, as the loop above shows.
    EXPECT_FALSE(stops_close(w.state, 0, w.host)) << "a second close drops a note kept with the workspace";

    // Once its space is saved, the space's pane closes.
    w.focused = 1;
    // The last stopped close left the panel on pane 10, so it is pointed back at 11 before saving.
    w.state.panel.pane = 11;
    w.state.panel.focused = true;
    w.ctrl("s");
    EXPECT_FALSE(w.state.panel.warning);
    EXPECT_FALSE(stops_close(w.state, 1, w.host));
}

TEST(NoteEditorPointer, a_second_press_at_one_pixel_selects_a_word_and_a_drag_below_scrolls) {
    Window w(1);
    w.ctrl_shift("E");
    std::string text = "alpha beta";
    // 81 lines are more than the panel can show, which gives the scroll bar and the room to scroll
    // used below.
    for (int i = 0; i < 80; ++i) text += "\nline";
    w.key(text);
    NoteText& note = w.state.workspace_note;
    note.anchor = note.caret = 0;
    // Typing left the view at the end of the text. This makes the next paint follow the caret to
    // the top, so the first row on screen is "alpha beta".
    w.state.panel.cache.layout.scroll_to_caret = true;
    w.paint();
    const core::Rect area = w.state.panel.cache.text_area;
    ASSERT_TRUE(w.state.panel.cache.has_scrollbar);

    const std::int32_t x = area.x + 2, y = area.y + 3;
    ASSERT_TRUE(press(w.state, x, y, false, w.host));
    release(w.state);
    EXPECT_EQ(note.anchor, note.caret);
    ASSERT_TRUE(press(w.state, x, y, false, w.host));  // well within 0.4 s
    release(w.state);
    EXPECT_EQ(note.anchor, 0u);
    EXPECT_EQ(note.caret, 5u);  // "alpha"
    // One pixel away only moves the caret.
    w.state.panel.last_press.reset();
    press(w.state, x, y, false, w.host);
    release(w.state);
    // There is no release after this press: the button is still held, and the moves below continue
    // it as a drag.
    press(w.state, x + 1, y, false, w.host);
    EXPECT_EQ(note.anchor, note.caret);

    // A selection drag 40 pixels below the text scrolls by 20 each move.
    const float before = w.state.panel.cache.scroll;
    // The point lies 40 pixels below the last row of text, and the scroll per move is half that
    // distance.
    ASSERT_TRUE(pointer_move(w.state, x, area.y + area.h - 1 + 40, w.host));
    EXPECT_EQ(w.state.panel.cache.scroll, before + 20);
    pointer_move(w.state, x, area.y + area.h - 1 + 40, w.host);
    EXPECT_EQ(w.state.panel.cache.scroll, before + 40);
    EXPECT_GT(note.caret, note.anchor);
    release(w.state);
    EXPECT_FALSE(pointer_move(w.state, x, y, w.host));  // the drag ended
}

TEST(NoteEditorPointer, the_wheel_scrolls_and_ctrl_wheel_sizes_the_text) {
    Window w(1);
    w.ctrl_shift("E");
    std::string text = "top";
    for (int i = 0; i < 80; ++i) text += "\nline";
    w.key(text);
    w.paint();
    // Sets the view to the top, as the typed text left the caret at the end and a scroll down from
    // there would have no room.
    w.state.panel.cache.scroll = 0;
    ASSERT_TRUE(wheel(w.state, -1, false, w.host));
    // One wheel step scrolls three lines.
    EXPECT_EQ(w.state.panel.cache.scroll, 3.0f * float(w.state.panel.cache.line_height));
    NoteText& note = w.state.workspace_note;
    note.anchor = 0;
    note.caret = 3;
    // With ctrl held the wheel formats the selection, "top", one size step up, just as Ctrl and +
    // would.
    ASSERT_TRUE(wheel(w.state, 1, true, w.host));
    ASSERT_EQ(note.runs.size(), 1u);
    EXPECT_EQ(note.runs[0].style.size, 16);
}

}  // namespace
}  // namespace notes
