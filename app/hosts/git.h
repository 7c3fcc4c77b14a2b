#pragma once
// Git's hosts: the Git column's job (the open project, its thread and its
// way back); the set-up job (its thread's reports as App events, its toasts,
// and what a finished set-up does to the open project); and the set-up
// wizard's requests.

#include "space/git/gitjob.h"
#include "space/git/setupactions.h"
#include "space/git/setupjob.h"

namespace app {

struct App;

// The Git column's job: the open project, its thread and its way back.
git::GitHost git_host(App& app);

git::SetupHost setup_host(App& app);

// What the set-up wizard's requests need of the App: its settings, the
// computer check's thread, the located Claude Code and its saved key.
git::SetupActionsHost setup_actions_host(App& app);

}  // namespace app
