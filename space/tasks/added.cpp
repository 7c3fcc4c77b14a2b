#include "space/tasks/added.h"

#include <utility>

namespace tasks {

void added_to_project(Work& work, const WorkHost& host, std::uint32_t task_id, std::string text) {
    Task* task = work.store.find(task_id);
    if (!task) return;
    task->merged = true;
    task->merge = std::move(text);
    log_task(host, *task, "added to the project");
    save_tasks(work, host);
    if (host.refresh_git) host.refresh_git();
    // What was merged may change how much of each language the project holds.
    if (work.project && host.read_languages) host.read_languages();
    // ... and may bring the first thing that runs.
    if (work.project && host.find_what_runs) host.find_what_runs();
}

}  // namespace tasks
