#pragma once
// The App Manager's host: its card in the project page's processes column,
// drawn from the open project's services store and scan. What it and its
// rows ask for are the services' own requests (services.h applies them).

#include <cstdint>

#include "app/events.h"
#include "space/tasks/handler.h"
#include "space/tasks/page.h"

namespace app {

struct App;

tasks::CardContent app_manager_card(App& app);
// Changes whenever the card would draw something else.
std::uint64_t app_manager_revision(const App& app);
// A finished read of the project's dependencies; false for another event.
bool apply_app_manager_event(App& app, AppEvent& event);

}  // namespace app
