/*
 * Drains the queued plan edits into the store in the order they were asked for, so a later edit
 * sees the jobs an earlier one added. An edit whose task is gone or has left the backlog, or whose
 * job index is out of range, changes no plan but still raises the revision.
 */
#include "space/tasks/jobupdates.h"

#include <utility>

namespace tasks {

bool apply_job_updates(JobUpdates& pending, TaskStore& store, PageModel& page, PageActions& actions) {
    if (pending.empty()) return false;
    // The queue is emptied before the loop, so no edit is applied twice.
    const JobUpdates updates = std::exchange(pending, {});
    for (const JobUpdate& update : updates) {
        ++store.revision;
        Task* task = store.find(update.task);
        if (!task || task->stage != TaskStage::Backlog) continue;
        if (update.kind == kAddJob) {
            std::uint32_t agent = 1;
            if (!task->subtasks.empty() && task->subtasks.back().agent) agent = *task->subtasks.back().agent;
            const std::size_t job = add_job(*task, agent);
            page.state.contract = ContractRef{task->id, job};
            page.contract_editor.copy.reset();
        } else if (update.job < task->subtasks.size()) {
            task->subtasks[update.job].agent = update.agent;
        }
    }
    ++store.revision;
    actions.push_back(page::TasksChanged{});
    return true;
}

}  // namespace tasks
