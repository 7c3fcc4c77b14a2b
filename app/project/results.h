#pragma once
// Applying the project tools' results on the UI thread: each updates its
// feature's record in the App and may show a toast. A result for a project
// that is no longer open is dropped.

#include "app/events.h"

namespace app {

struct App;

// False for an event of another kind.
bool apply_result_event(App& app, AppEvent& event);

}  // namespace app
