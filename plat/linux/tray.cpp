#include "plat/tray.h"

namespace plat {

// This desktop offers no tray icon that works everywhere: a second start finds
// the running instance through its socket instead (instance.cpp).
void create_tray_icon(WindowHandle) {}
void remove_tray_icon() {}

}  // namespace plat
