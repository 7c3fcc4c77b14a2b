#pragma once
// The set-up job's host: its thread's reports as App events, its toasts,
// and what a finished set-up does to the open project; the rules by which
// its steps install what this computer lacks.

#include "space/git/setupjob.h"

namespace app {

struct App;

git::SetupHost setup_host(App& app);

// The set-up's install rules for this system, its versions judged by the
// project scan's version requirements.
git::InstallRules setup_install_rules();

}  // namespace app
