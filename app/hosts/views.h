#pragma once
// The start page's host: opening projects and their first shell, the file
// dialogs, the clone thread's reports as App events, and the routing of the
// start page's App events.

#include "app/wake.h"
#include "space/views/startpage.h"

namespace app {

struct App;

views::StartHost start_host(App& app);
// Applies the clone's, the set-up's and the start page dialogs' events;
// false for any other event.
bool apply_start_event(App& app, AppEvent& event);

}  // namespace app
