#pragma once
// What happens once a task's work is in the project: the task says so (its
// added flag, with the merge's text kept in it), the activity log tells it,
// the tasks are saved, the Git state is read again, the project's
// languages are measured again and, while it lists no service, what runs
// in it is looked for.

#include <cstdint>
#include <string>

#include "space/tasks/work.h"

namespace tasks {

// Nothing happens for a task that is not in the store.
void added_to_project(Work& work, const WorkHost& host, std::uint32_t task_id, std::string text);

}  // namespace tasks
