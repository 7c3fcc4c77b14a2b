#pragma once
// The task page's host: the window's facts the page reads each frame, the
// callbacks of its hosts over the App, and the routing of its App events.

#include "app/events.h"
#include "space/tasks/featurewatch.h"
#include "space/tasks/taskpage.h"

namespace app {

struct App;

// A project is open in the window and no space view covers it.
bool project_in_view(const App& app);
tasks::PageWindow page_window(const App& app);
tasks::TaskPageHost task_page_host(App& app);
tasks::FeatureWatchHost feature_watch_host(App& app);
// Once a frame: a map feature whose agent has stopped working waits for review.
void watch_builds(App& app);
// True when the event was the page's; it is applied then.
bool apply_page_event(App& app, AppEvent& event);

}  // namespace app
