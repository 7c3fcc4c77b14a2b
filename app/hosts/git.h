#pragma once
// The set-up job's host: its thread's reports as App events, its toasts,
// and what a finished set-up does to the open project; the rules by which
// its steps install what this computer lacks.

#include "app/events.h"
#include "space/git/setupactions.h"
#include "space/git/setupjob.h"

namespace app {

struct App;

git::SetupHost setup_host(App& app);

// The set-up's install rules for this system, its versions judged by the
// project scan's version requirements.
git::InstallRules setup_install_rules();

// What the set-up wizard's requests need of the App: its settings, the
// computer check's thread, the located Claude Code and its saved key.
git::SetupActionsHost setup_actions_host(App& app);

// Carries out one of the set-up wizard's requests.
void apply_setup_action(App& app, const git::SetupAction& action);

// Help decide's answer and the computer check's result; false for any other event.
bool apply_setup_event(App& app, AppEvent& event);

}  // namespace app
