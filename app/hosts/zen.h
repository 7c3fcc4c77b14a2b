#pragma once
// The host the App hands Zen: its terminals are the App's panes, its
// fonts, colours and main window the App's, and the main window's hooks
// reach the notch through Zen's state.

#include "app/mainwindow.h"
#include "space/zen/host.h"

namespace app {

struct App;

zen::ZenHost zen_host(App& app);

// Stepping aside brings up the notch; coming back takes it away. Asking
// to quit does nothing unless the caller sets it.
WindowHooks notch_window_hooks(App& app);

}  // namespace app
