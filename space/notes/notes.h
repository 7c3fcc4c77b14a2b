#pragma once
// The notes panel of the main window: the card over the panes that shows the
// workspace note or one pane's note, its keyboard focus, the keys, presses,
// drags and wheel it takes, and its save: the workspace note a second after
// each change, with the workspace.
//
// Ctrl+Shift+E opens and closes the workspace note, Ctrl+Shift+J the focused
// pane's note; Ctrl+S saves the note with its owner: the workspace, or the
// space its pane belongs to. Closing a pane whose note holds unsaved words
// opens that note instead. A note kept with the workspace that cannot be
// written is dropped by a second close; a space's note stays until its space
// is saved or the note is cleared.
//
// The panel and the workspace note are one record, `NotesState`; what the
// handlers need of the rest of the window (the panes' notes, the project's
// save, the clipboard, where the card goes) comes through a `NotesHost`.
// Panes are named by their index in the host's pane list where the host
// asks, and kept by their id.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/keys.h"
#include "core/json.h"
#include "core/rect.h"
#include "core/workspace.h"
#include "render/canvas.h"
#include "space/notes/notecard.h"
#include "space/notes/noteface.h"
#include "space/notes/notepad.h"
#include "space/notes/notetext.h"

namespace notes {

struct NotesPanel {
    bool open = false;
    std::optional<std::uint64_t> pane;  // the id of the pane whose note is shown; none: the workspace note
    bool focused = false;               // the note takes the keyboard
    bool warning = false;               // a close or quit found it unsaved and saving blocked
    bool droppable = false;             // the warned note is kept with the workspace: a second close or quit drops it
    NoteCardCache cache;
    std::unique_ptr<NoteFaceCache> faces;  // made on first use
    enum class Drag : std::uint8_t { none, text, thumb } drag = Drag::none;
    std::int32_t grab = 0;  // the pointer's distance below the thumb's top
    std::optional<std::chrono::steady_clock::time_point> last_press;
    std::int32_t press_x = 0, press_y = 0;
};

struct NotesState {
    NotesPanel panel;
    NoteText workspace_note;  // saved with the open project's workspace
};

// What the notes see of one pane. Its note stays with the pane.
struct PaneNote {
    NoteText* note = nullptr;
    std::string title;      // the note's owner on the card
    bool closing = false;   // a closing pane's note does not open
    bool in_space = false;  // saved with its space, not with the workspace
};

// What the workspace file last written holds of the notes, pointing into
// the host's copy of that file: the workspace note's record, and for each
// project pane whose card it holds the value its note was written with
// (none: the card holds no note).
struct WrittenNotes {
    struct PaneCard {
        NoteText* note = nullptr;
        const core::Json* written = nullptr;
    };
    const std::optional<core::WorkspaceNote>* workspace = nullptr;
    std::vector<PaneCard> panes;
};

// Where and how the card is drawn in this frame.
struct NotesLook {
    core::Rect area;  // the panel's share of the window
    float zoom = 1;   // pixels per size unit
    float scale = 1;  // the UI scale
    NoteCardColours colours;
};

struct NotesHost {
    std::function<std::optional<PaneNote>(std::uint64_t id)> pane;           // none: no such pane
    std::function<std::optional<std::uint64_t>(std::size_t index)> pane_id;  // none past the list
    std::function<std::size_t()> focused;                                    // past the list: none
    std::function<void(std::size_t index)> focus;
    std::function<bool(std::uint64_t id)> card_shown;  // the pane is there and its card on the screen
    std::function<std::optional<std::string>()> project;  // the open project's name; none without one
    std::function<bool()> saving_off;                     // the workspace file cannot be written
    std::function<void()> schedule_save;                  // the workspace is saved a second later
    // Both saves then mark saved what reached the file: `save_now` writes
    // the workspace now, `save_changes` only when something in it changed.
    std::function<void()> save_now;
    std::function<void()> save_changes;
    // What the last written workspace holds of the notes; none while no
    // project is open or nothing was written yet.
    std::function<std::optional<WrittenNotes>()> written;
    // Saves the space the pane belongs to, with its terminals and their
    // notes; its notes count as saved once the file is written.
    std::function<void(std::uint64_t pane_id)> save_space;
    // The indices of this space's panes in the pane list, in its order.
    std::function<std::vector<std::size_t>(std::uint64_t space)> space_panes;
    // Focuses the pane at this index and brings its view (its space) on screen.
    std::function<void(std::size_t index)> show_pane;
    std::function<std::optional<std::string>()> clipboard;
    std::function<void(std::string)> copy;
    std::function<NotesLook()> look;
    std::function<void()> repaint;
};

// Presses closer together than this at one pixel select a word.
inline constexpr auto note_double_press = std::chrono::milliseconds(400);

// The note the panel shows; none while it is closed or its pane is gone.
NoteText* shown_note(NotesState& state, const NotesHost& host);
// Whether the panel is open on the note of this pane.
bool shows_pane(const NotesState& state, std::uint64_t pane_id);

// Opens the panel on the workspace note (no pane) or on the note of the
// pane at this index, with the keyboard; closes it when it shows that note
// already. The workspace note needs an open project.
void toggle(NotesState& state, std::optional<std::size_t> pane, const NotesHost& host);
// Opens the panel with the keyboard on a note, as the close and quit
// requests do to show unsaved text.
void show(NotesState& state, std::optional<std::size_t> pane, const NotesHost& host);

// Shows an unsaved note (the workspace note, or the note of the pane at this
// index) with its warning, as a refused close or quit does.
void show_unsaved(NotesState& state, std::optional<std::size_t> pane, const NotesHost& host);
// True when the panel shows this pane's note with its warning, or showed it
// until Escape put it away, and the note is kept with the workspace: the
// user saw it, and closing or quitting again drops it. A space's note has a
// save of its own and is never dropped unasked.
bool shown_with_warning(const NotesState& state, std::uint64_t pane_id);
// Before the pane at this index closes: a project pane's note is saved with
// the workspace first; a note that still holds unsaved words is shown, and
// true says the close must stop. A second close drops a project pane's note;
// a space pane's note stops every close until it is saved or cleared.
bool stops_close(NotesState& state, std::size_t pane, const NotesHost& host);
// Before a space closes: the first of its live panes whose note holds
// unsaved words is shown on screen with its note, and true says the close
// must stop.
bool space_stops_close(NotesState& state, std::uint64_t space, const NotesHost& host);

// After the workspace was written: the notes it holds as they are now
// count as saved.
void mark_written(NotesState& state, const NotesHost& host);

void format(NotesState& state, NoteFormat command, std::uint8_t value, const NotesHost& host);
// Saves the shown note's owner now (the workspace, or the space of the
// note's pane) and gives up the keyboard.
void save(NotesState& state, const NotesHost& host);

// After the cards moved: a pane note whose card is gone loses the keyboard;
// the workspace note keeps it.
void keep_focus(NotesState& state, const NotesHost& host);

// Input of the main window, offered to the panel first; true when taken.
// Escape in the note closes the card.
bool key(NotesState& state, const NoteKey& key, term::KeyModifiers mods, const NotesHost& host);
// A left press: inside the card it takes the keyboard, starts a text or
// scroll bar drag, or selects a word on a second press at one pixel (Shift
// extends the selection); a press elsewhere gives the keyboard back and is
// not taken.
bool press(NotesState& state, std::int32_t x, std::int32_t y, bool shift, const NotesHost& host);
// The left button's release ends a drag in the card.
bool release(NotesState& state);
// A pointer move: lights the scroll bar under it and goes on with a drag.
bool pointer_move(NotesState& state, std::int32_t x, std::int32_t y, const NotesHost& host);
// A text drag moves the caret (scrolling when the pointer is above or below
// the text), a scroll bar drag the scroll; false without a drag.
bool drag(NotesState& state, std::int32_t x, std::int32_t y, const NotesHost& host);
// With Ctrl the wheel sizes the text, else it scrolls.
bool wheel(NotesState& state, float vertical, bool control, const NotesHost& host);

void paint(NotesState& state, render::Canvas& canvas, const NotesHost& host);

// A pane's note was changed from outside the panel (from its shell): the
// panel lays it out again when it shows it.
void pane_note_changed(NotesState& state, std::uint64_t pane_id);

// The note of a pane as the note command line changes it; "read" gives the text.
std::optional<std::string> apply_note_request(NoteText& note, std::string_view operation, std::string_view text);

}  // namespace notes
