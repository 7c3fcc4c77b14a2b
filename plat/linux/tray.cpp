#include "plat/tray.h"

namespace plat {

// This desktop offers no tray icon that works everywhere: a second start finds
// the running instance through its socket instead (instance.cpp).
bool create_tray_icon(WindowHandle) { return false; }
void remove_tray_icon() {}

}  // namespace plat
