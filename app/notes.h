#pragma once
// The notes panel of the main window: the card over the panes that shows the
// workspace note or one pane's note, its keyboard focus, the keys, presses,
// drags and wheel it takes, and its save: the workspace note a second after
// each change, with the workspace.
//
// Ctrl+Shift+E opens and closes the workspace note, Ctrl+Shift+J the focused
// pane's note. Closing a pane whose note holds unsaved words opens that note
// instead; closing it again drops the note.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "plat/events.h"
#include "render/canvas.h"
#include "space/notes/notecard.h"
#include "space/notes/noteface.h"
#include "space/notes/notetext.h"

namespace app {

struct App;

struct NotesPanel {
    bool open = false;
    std::optional<std::uint64_t> pane;  // the id of the pane whose note is shown; none: the workspace note
    bool focused = false;               // the note takes the keyboard
    bool warning = false;               // a close or quit found it unsaved and saving blocked
    notes::NoteCardCache cache;
    std::unique_ptr<notes::NoteFaceCache> faces;  // made on first use
    enum class Drag : std::uint8_t { none, text, thumb } drag = Drag::none;
    std::int32_t grab = 0;  // the pointer's distance below the thumb's top
    std::optional<std::chrono::steady_clock::time_point> last_press;
    std::int32_t press_x = 0, press_y = 0;
};

// Presses closer together than this at one pixel select a word.
inline constexpr auto note_double_press = std::chrono::milliseconds(400);

// The note the panel shows; none while it is closed or its pane is gone.
notes::NoteText* shown_note(App& app);

// Opens the panel on the workspace note (no pane) or on the note of the
// pane at this index, with the keyboard; closes it when it shows that note
// already. The workspace note needs an open project.
void toggle_note(App& app, std::optional<std::size_t> pane);
// Opens the panel with the keyboard on a note, as the close and quit
// requests do to show unsaved text.
void show_note(App& app, std::optional<std::size_t> pane);

// Shows the unsaved note of the pane at this index with its warning, as a
// refused close or quit does.
void show_unsaved_note(App& app, std::size_t pane);
// True when the panel shows this pane's note with its warning: the user saw
// it, and closing or quitting again drops it.
bool note_shown_with_warning(const App& app, std::uint64_t pane_id);
// Before the pane at this index closes: a project pane's note is saved with
// the workspace first; a note that still holds unsaved words is shown, and
// true says the close must stop. A second close drops the note.
bool note_stops_close(App& app, std::size_t pane);

void note_command(App& app, notes::NoteFormat command, std::uint8_t value);
// Saves the note's owner now and gives up the keyboard.
void save_note(App& app);

// After the cards moved: a pane note whose card is gone loses the keyboard;
// the workspace note keeps it.
void keep_notes_focus(App& app);

// Input of the main window, offered to the panel first; true when taken.
bool notes_key(App& app, const std::variant<plat::KeyCode, std::string>& key);
// A left press: inside the card it takes the keyboard, starts a text or
// scroll bar drag, or selects a word on a second press at one pixel; a
// press elsewhere gives the keyboard back and is not taken.
bool note_editor_press(App& app, std::int32_t x, std::int32_t y);
// The left button's release ends a drag in the card.
bool notes_release(App& app);
// A pointer move: lights the scroll bar under it and goes on with a drag.
bool notes_pointer_move(App& app, std::int32_t x, std::int32_t y);
// A text drag moves the caret (scrolling when the pointer is above or below
// the text), a scroll bar drag the scroll; false without a drag.
bool drag_in_notepad(App& app, std::int32_t x, std::int32_t y);
bool notes_wheel(App& app, float vertical);

void paint_notes(App& app, render::Canvas& canvas);

// After the workspace was written: the notes it holds are saved.
void workspace_notes_saved(App& app);

// The note of a pane as the note command line changes it; "read" gives the text.
std::optional<std::string> apply_note_request(notes::NoteText& note, std::string_view operation, std::string_view text);

}  // namespace app
