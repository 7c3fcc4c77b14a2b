#pragma once
// The tray icon and its hidden window. The window carries the instance name as
// its title, which is how a second start finds the running one. Where the
// desktop has no tray there is neither; the tray's actions stay reachable from
// the main menu.

#include "plat/window_handle.h"

namespace plat {

// Creates the hidden tray window and adds the icon. A window that cannot be
// created leaves no tray. True when the icon is there to bring the main
// window back, so hiding the window to the tray cannot lose it.
bool create_tray_icon(WindowHandle main_window);
void remove_tray_icon();

}  // namespace plat
