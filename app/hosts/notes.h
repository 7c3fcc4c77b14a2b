#pragma once
// The App's side of the notes: the host it hands the notes panel (the panes'
// notes by id, the project's save, the clipboard, the card's place and
// colours), and the step after each workspace write that marks saved the
// notes the file now holds.

#include <optional>

#include "core/rect.h"
#include "space/notes/notes.h"

namespace app {

struct App;

notes::NotesHost notes_host(App& app);

// After the workspace was written: the notes it holds are saved.
void workspace_notes_saved(App& app);

// Before a space closes: the first of its live panes whose note holds
// unsaved words is focused and its note shown, and true says the close
// must stop.
bool space_note_stops_close(App& app, std::uint64_t space);

}  // namespace app
