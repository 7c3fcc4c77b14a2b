#pragma once
// The host the App hands the notes panel: the panes' notes by id, the
// project's save and what its last write holds, the spaces' panes, the
// clipboard, the card's place and colours.

#include "space/notes/notes.h"

namespace app {

struct App;

notes::NotesHost notes_host(App& app);

}  // namespace app
