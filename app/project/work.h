#pragma once
// The App's side of the task lifecycle (its host is app/hosts/tasks.h): the
// project-open step that reads the crew and the backlog, and the routing of
// the lifecycle's App events.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/events.h"
#include "space/agents/managerstate.h"
#include "space/tasks/work.h"

namespace app {

struct Project;

// The activity log keeps this many lines.
inline constexpr std::size_t kWorkLogLines = 100;
// Appends a line, dropping the oldest past kWorkLogLines.
void add_work_log(std::vector<std::string>& log, std::string line);

struct App;
// The project's session log that the Log & Stats panel shows holds at most
// this many lines and bytes of text.
inline constexpr std::int32_t space_log_lines = 100;
inline constexpr std::size_t space_log_bytes = 8192;
// Appends a line to the open project's session log, repainting the window
// when the panel shows it; nothing while no project is open.
void log_to_space(App& app, std::string_view text);

// Reads the folder's Git facts on a job thread and hands them back as an
// App event; nothing without a channel (a test's App).
void read_project_git_later(const WakeHandle& wake, const std::string& folder);

// Ends the old project's runs, then takes the crew and the backlog read for
// the open (tasks::open_crew_and_tasks, off the UI thread) with their
// notices, locates the agent tools and starts reading the repository.
void open_work(tasks::Work& work, agents::ManagerChats& manager, const agents::ManagerHost& manager_host,
               Project& project, const WakeHandle& wake, std::string_view folder, tasks::OpenedWork opened);
// Ends the Manager's chats and the runs; the located agent tools stay.
void close_work(tasks::Work& work, agents::ManagerChats& manager, const agents::ManagerHost& manager_host,
                Project& project);
// True when the event was one of the lifecycle's (an agent's line goes to
// the Manager's chats first); it is applied then.
bool apply_work_event(tasks::Work& work, const tasks::WorkHost& host, agents::ManagerChats& manager,
                      const agents::ManagerHost& manager_host, AppEvent& event);

}  // namespace app
