#pragma once
// The plan changes the page's cards ask for (a job given to another agent,
// a job added to a plan), written into the task store together: a task
// that has left the backlog meanwhile keeps its plan, and the store is
// saved either way.

#include <cstdint>
#include <vector>

#include "space/tasks/handler.h"

namespace tasks {

inline constexpr std::uint8_t kSetJobAgent = 0, kAddJob = 1;

struct JobUpdate {
    std::uint32_t task = 0;
    std::uint8_t kind = kSetJobAgent;
    std::size_t job = 0;      // kSetJobAgent: the job's index
    std::uint32_t agent = 0;  // kSetJobAgent: the agent slot it is given
    bool operator==(const JobUpdate&) const = default;
};
using JobUpdates = std::vector<JobUpdate>;

// Takes `pending` whole (it is left empty). An added job goes to the plan's
// last job's agent, else to slot 1, and its contract page opens (the edit
// copy of the page open before is dropped). Appends `tasks_changed` and
// answers true when there was anything to take.
bool apply_job_updates(JobUpdates& pending, TaskStore& store, PageModel& page, PageActions& actions);

}  // namespace tasks
