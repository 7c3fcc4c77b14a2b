#pragma once
// The main window's hooks as the App gives them: stepping aside brings up
// the notch through Zen's state; coming back takes it away. Asking to quit
// does nothing unless the caller sets it.

#include "app/mainwindow.h"

namespace app {

struct App;

WindowHooks notch_window_hooks(App& app);

}  // namespace app
