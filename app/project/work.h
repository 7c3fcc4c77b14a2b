#pragma once
// The App's side of the task lifecycle: the host it hands the lifecycle
// (notices as toasts, job threads, the App event channel, the clock), the
// project-open step that reads the crew and the backlog, and the routing of
// the lifecycle's App events.

#include <string>
#include <string_view>
#include <vector>

#include "app/events.h"
#include "space/tasks/work.h"

namespace app {

struct App;
struct Project;

// The activity log keeps this many lines.
inline constexpr std::size_t kWorkLogLines = 100;
// Appends a line, dropping the oldest past kWorkLogLines.
void add_work_log(std::vector<std::string>& log, std::string line);

tasks::WorkHost work_host(App& app, Project& project);
// Ends the old project's runs, then takes the crew and the backlog read for
// the open (tasks::open_crew_and_tasks, off the UI thread) with their
// notices, locates the agent tools and starts reading the repository.
void open_work(App& app, Project& project, std::string_view folder, tasks::OpenedWork opened);
void close_work(App& app);
// True when the event was one of the lifecycle's; it is applied then.
bool apply_work_event(App& app, Project& project, AppEvent& event);

}  // namespace app
