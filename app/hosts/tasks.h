#pragma once
// The task page's host and the task lifecycle's: the callbacks of their
// hosts over the App. The
// window's facts the page reads each frame are the layout's (app/layout.h).

#include <optional>
#include <string>
#include <vector>

#include "app/layout.h"
#include "space/tasks/taskpage.h"
#include "space/tasks/work.h"

namespace app {

struct App;
struct Project;

tasks::TaskPageHost task_page_host(App& app);
// The lifecycle's host: notices as the project's toasts, the activity log,
// job threads, the App event channel, the clock, Git's reads and a repaint.
tasks::WorkHost work_host(App& app, Project& project);

// A terminal titled `title` in the project's folder, running the program
// with its arguments (each quoted for the pane's shell where it needs it),
// shown over the task page with the keyboard. The problem when it did not
// start.
std::optional<std::string> open_command_terminal(App& app, std::string title, const std::string& program,
                                                 const std::vector<std::string>& args);

}  // namespace app
