#pragma once
// A terminal pane: its emulator grid, the handles of its program, its note
// and what its card shows. Panes live in the App's pane list; their index is
// what focus and commands use, their terminal id what threads and events use.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/panes/cards.h"
#include "app/fade.h"
#include "space/notes/notetext.h"
#include "app/panes/paneproc.h"
#include "app/quit.h"
#include "app/panes/suggest.h"
#include "app/panes/termpaint.h"
#include "term/relay.h"
#include "term/terminal.h"

namespace views {
struct SpacePane;
}

namespace notes {
struct NotesState;
}

namespace app {

struct Screen;
struct Terminals;

// The caller's description of a new terminal pane.
struct PaneSpec {
    std::string title;                          // empty: the default title
    std::optional<std::string> folder;          // used only when it is an existing folder
    std::optional<std::string> startup_command;  // typed into the shell once it runs
    std::optional<std::string> background;      // #rrggbb overrides of the theme's colours
    std::optional<std::string> foreground;
    std::optional<std::string> accent;
};

// Which view a pane belongs to: the project's shown session (no space),
// whose canvas the worker panes join, or a space's. The two kinds never
// share ids: a session is never told apart by a number that a space could hold.
struct PaneGroup {
    std::optional<std::uint64_t> space;
    friend bool operator==(const PaneGroup&, const PaneGroup&) = default;
};

struct Pane {
    PaneGroup group;
    term::Terminal grid;
    std::optional<CellSelection> selection;
    std::string title;
    bool custom_title = false;
    notes::NoteText note;  // the pane's notepad
    std::string path_value;  // PATH given to its shell, for later children
    std::string kind_label = "shell";
    std::optional<std::string> start_folder;
    std::optional<std::uint32_t> custom_background, custom_foreground, custom_accent;
    std::chrono::steady_clock::time_point created;
    std::uint64_t id = 0;  // terminal id
    PaneProgramHandles program;
    // A restored pane's program waits for the window's first frame with it.
    std::optional<PaneLaunchInputs> waiting_start;
    float scroll = 0;  // rows back from the live screen, as drawn (gliding to scroll_target)
    float scroll_target = 0;
    Tween focus_tween;      // 1 while focused: the text is drawn dimmed by its rest
    Tween fade = fade_in();  // the card appears from 0; a closing card fades to 0 and goes
    bool closing = false;
    bool exited = false;  // its program ended; the card stays until closed
    bool attention = false;  // rang the bell while the user looked elsewhere
    std::chrono::steady_clock::time_point last_output{};
    // Sub-folders offered while a cd command is typed, and the argument for
    // which the user closed the list: it stays away until the text changes.
    AgentCode agent = AgentCode::None;  // the coding agent its last command line started
    std::optional<std::string> agent_session;  // as the agent's hooks report it
    bool working = false;  // the agent works on a prompt (between its prompt and stop hooks)
    std::optional<FolderSuggestions> suggestions;
    std::optional<std::string> dismissed_suggestions;
};

// The card's title: the last part of the folder the shell reported, unless
// the pane keeps its own title or no folder is known.
std::string pane_title(const Pane& pane);

// The folder the pane's shell last reported, else the one it started in,
// else the program's own; none only when even that cannot be read.
std::optional<std::string> pane_folder(const Pane& pane);

// What the window says of a shell that ended as soon as it started: its
// program, its exit code and the last line it wrote, so that the user sees
// why (a wrong shell setting, a shell that found no console).
std::string ended_at_once_notice(const Pane& pane, int exit_code);

// The index of the pane with this terminal id.
std::optional<std::size_t> pane_index(const std::vector<Pane>& panes, std::uint64_t id);
// The panes as the views see them, in the pane list's order.
std::vector<views::SpacePane> space_panes(const std::vector<Pane>& panes);

// What a chunk of output asks of the window besides the grid.
struct OutputEffects {
    bool bell = false;
    std::optional<std::string> clipboard_text;  // the program set the clipboard
};

// Applies a chunk of the pane's output to its grid, writes the terminal's
// replies to the program, and keeps the rows on screen still while the
// user is scrolled back.
OutputEffects apply_pane_output(Pane& pane, std::string_view bytes);

// Writes the bytes to the focused pane's program; nothing without one.
void send_to_focused_pane(Terminals& terminals, std::string_view bytes);
// The same for the pane at this index.
void send_to_pane(std::vector<Pane>& panes, std::size_t index, std::string_view bytes);

// Ends every pane's program (closing its console ends its whole session)
// and empties the pane list.
void close_all_panes(Terminals& terminals);
// The same for the panes whose id is below `first_kept` (those made before
// then); the later ones stay, and the first pane has the focus.
void close_panes_before(Terminals& terminals, std::uint64_t first_kept);

// A hook call of a coding agent in a pane: the event and the agent's session.
struct HookEvent {
    std::uint64_t pane = 0;
    std::string name;
    std::optional<std::string> session;
};
// None when the pane number or the JSON body cannot be read.
std::optional<HookEvent> read_hook_event(const term::HookMessage& message);
// The session is remembered; a submitted prompt marks the pane working, a
// stop or notification ends that and marks the pane for attention unless
// the user is looking at it, a session end forgets the session. False
// when nothing changed.
bool apply_hook_event(Terminals& terminals, Screen& screen, bool window_focused, const HookEvent& event);

// The coding agent a command line typed at a prompt starts; the line may
// begin with the prompt ("~/site$ codex").
AgentCode agent_of_prompt_line(std::string_view line);

// What the relay's note calls do to a pane's note.
term::NoteReply answer_note(Terminals& terminals, notes::NotesState& notes, Screen& screen,
                            const term::NoteRequest& request);

}  // namespace app
