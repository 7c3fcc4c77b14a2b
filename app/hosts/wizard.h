#pragma once
// The set-up wizard's host: opening it for a new project or for the open
// project's empty folder, carrying out its requests after the frame, and
// handing it what comes back (the set-up's reports, the computer check,
// Help decide's answer).

#include <string_view>
#include <vector>

#include "app/events.h"
#include "space/git/wizard.h"
#include "space/views/actions.h"

namespace app {

struct App;

// "Next" or "Create" of the New project dialog: the wizard for the new
// folder, or the bare project made and opened.
void create_new_project(App& app, const views::act::CreateProject& create);
// The empty-folder offer's answer for the open project: set up opens the
// wizard on its folder; skip records that it is not asked again.
void empty_folder_choice(App& app, bool set_up);

void apply_wizard_requests(App& app, std::vector<git::WizardRequest> requests);

// The set-up's report as the wizard sees it (before the set-up's own
// handling), the computer check and Help decide; false for other events.
bool apply_wizard_event(App& app, AppEvent& event);

}  // namespace app
