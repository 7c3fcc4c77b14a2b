#pragma once
// The start page as the host runs it: a folder the user chose opens as the
// project, and the start page's App events (the clone's reports, the
// set-up's answers, its dialogs' paths) reach Git's start record.

#include <string_view>

#include "app/events.h"

namespace app {

struct App;

// Opens a folder the user chose as the project, however it was chosen (the
// recent list, a chooser, the folder search, a clone, a new project): on
// its task page, in the recent list, with a first shell when it has none.
void open_project(App& app, std::string_view folder);
// Applies the clone's, the set-up's and the start page dialogs' events;
// false for any other event.
bool apply_start_event(App& app, AppEvent& event);

}  // namespace app
