#pragma once
// Internal to plat: the per-thread handler slot that each system's
// run_event_loop fills and empties.

#include "plat/events.h"

namespace plat {

void install_app_handler(AppHandler handler);
void drop_app_handler();

}  // namespace plat
