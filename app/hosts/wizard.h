#pragma once
// The set-up wizard's host: its settings, the install rules and the
// platform record of the project scan, the set-up's and the start page's
// hosts, and the window it is drawn in.

#include "space/git/wizardflow.h"

namespace app {

struct App;

git::WizardHost wizard_host(App& app);

}  // namespace app
