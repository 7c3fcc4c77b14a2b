#pragma once
// The tasks' part of the App state: the backlog with the Manager's and the
// tasks' runs and their Git jobs, and the task page over the panes.

#include "space/tasks/taskpage.h"
#include "space/tasks/work.h"

namespace tasks {

struct TasksState {
    Work work;
    TaskPageState page;
};

}  // namespace tasks
