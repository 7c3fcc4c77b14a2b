#pragma once
// Starting terminal panes: the shell the settings name, in a console
// handed the hook and note relay, its output reported through the App's
// wake-up; the new pane joins the App's pane list.

#include <optional>
#include <string>

#include "app/panes/pane.h"

namespace app {

struct App;

// Starts the shell `launch` names in a new pane appended to the App's pane list and,
// unless `background`, focuses it. On failure nothing is added and the
// message reads "could not start PROGRAM: REASON".
std::optional<std::string> spawn_terminal_pane(App& app, PaneSpec launch, PaneGroup group, bool background);
// The same pane, appended in the background, whose program is started by
// start_waiting_panes: a project's panes are drawn before their shells start.
void add_waiting_pane(App& app, PaneSpec launch, PaneGroup group);
// Starts the programs of the waiting panes, each in a console of its grid's
// size. A program that cannot start leaves its card as ended, with a toast.
void start_waiting_panes(App& app);

}  // namespace app
