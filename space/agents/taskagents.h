#pragma once
// The agent numbers that the tasks and jobs of .tessaloo/tasks.json hold,
// renumbered in the file after members left the crew. Every other key of
// the file stays as it was.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "space/agents/crew.h"

namespace agents {

std::string tasks_file_path(std::string_view project);
// A missing file has nothing to renumber. A file that cannot be read or is
// not a task list is left as it is and reported.
std::expected<void, std::string> renumber_task_agents(std::string_view project,
                                                      std::span<const std::size_t> removed);
// The same, as the project-open step of the crew calls it.
RenumberTasks task_file_renumbering(std::string project);

}  // namespace agents
