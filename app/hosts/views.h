#pragma once
// The start page's host: opening projects and their first shell, the file
// dialogs, the clone thread's reports as App events, and the routing of the
// start page's App events.

#include <string_view>

#include "app/events.h"
#include "space/views/frame_input.h"
#include "space/views/startpage.h"

namespace app {

struct App;

views::StartHost start_host(App& app);
// Gives the frame's start page and set-up wizard their way to raise the
// clone form's and the wizard's requests, as git's own, into the App's
// requests of the frame.
void connect_feature_sinks(App& app, views::FrameInput& input);
// Opens a folder the user chose as the project, however it was chosen (the
// recent list, a chooser, the folder search, a clone, a new project): on
// its task page, in the recent list, with a first shell when it has none.
void open_project(App& app, std::string_view folder);
// Applies the clone's, the set-up's and the start page dialogs' events;
// false for any other event.
bool apply_start_event(App& app, AppEvent& event);

}  // namespace app
