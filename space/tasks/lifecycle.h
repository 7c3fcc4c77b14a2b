#pragma once
// The road of a task from the backlog to review: the Manager reads it and
// answers or plans it, Run queues it, the pump starts what may start (on a
// branch and worktree of its own, or in the project folder), each job runs
// as a headless agent, and the end of each run moves the task on. Stop,
// change and delete are here too. All on the UI thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/tasks/work.h"

namespace tasks {

// The Manager.
// Adds the request as a task and gives it to the Manager; mode 1 asks for a plan only.
std::uint32_t ask_manager(Work& work, const WorkHost& host, std::string_view text, std::vector<std::string> files,
                          int mode);
void run_manager(Work& work, const WorkHost& host, std::uint32_t task_id, int mode);

// Queueing and starting.
void run_task(Work& work, const WorkHost& host, std::uint32_t task_id);
void pump_tasks(Work& work, const WorkHost& host);
std::vector<std::uint32_t> pick_auto_queue(const std::vector<Task>& tasks, bool backlog_auto, bool run_all);
std::vector<std::uint32_t> pick_startable(const std::vector<Task>& tasks, bool folder_busy);
struct BranchBase {
    std::string base;
};
std::expected<BranchBase, std::string> branch_base(const ProjectGit& git);
std::expected<void, std::string> start_task_agent(Work& work, const WorkHost& host, std::uint32_t task_id,
                                                  const std::string& folder);

// A job thread's report, on the UI thread; reports for another project are dropped.
void apply_work_report(Work& work, const WorkHost& host, WorkReport report);

// Agent events of the Manager's and the tasks' runs; false when the key is
// none of theirs.
bool on_agent_event(Work& work, const WorkHost& host, std::uint64_t key, std::uint64_t generation,
                    const agents::AgentEvent& event);
// Writes a run's text into the task: true when another job is still to do.
bool record_run_result(Task& task, std::optional<std::size_t> job, std::string_view text, bool failed);
// A path the agent edited, relative to the project folder with "/"; nothing
// outside it (a separator must follow the folder's name).
std::optional<std::string> relative_to_project(std::string_view path, std::string_view project);

// Stop, change and delete.
void stop_task(Work& work, const WorkHost& host, std::uint32_t task_id);
void ask_change(Work& work, const WorkHost& host, std::uint32_t task_id, std::string_view text);
void delete_task(Work& work, const WorkHost& host, std::uint32_t task_id);
std::string fold_change(std::string_view prompt, std::string_view text);

// Approval, adding to the project, pull requests and rewind.
// An approval that finds no git identity to commit with asks for it: the
// task stays in review, in needs_identity, and its sheet opens.
void approve_task(Work& work, const WorkHost& host, std::uint32_t task_id);
// Approval with the name and e-mail address the user gave, set in `scope`
// before anything is committed.
void approve_with_identity(Work& work, const WorkHost& host, std::uint32_t task_id, const git::Identity& identity,
                           git::IdentityScope scope);
void add_to_project(Work& work, const WorkHost& host, std::uint32_t task_id);
void create_pull_request(Work& work, const WorkHost& host, std::uint32_t task_id);
void rewind_task(Work& work, const WorkHost& host, std::uint32_t task_id);

}  // namespace tasks
