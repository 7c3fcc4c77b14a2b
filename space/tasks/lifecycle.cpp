/*
 * Moves tasks through their stages, from a typed request to work that waits for review.
 * ask_manager stores a task and has it planned, run_task queues it, and pump_tasks starts what its
 * agent and folder allow. A start prepares the folder on a thread, and its report returns through
 * apply_work_report, which launches the agent. Agent events then come in through on_agent_event
 * until the run ends in the next job, review or the backlog. Threads get copies and answer by
 * posting, so the shared Work is changed only in the functions that are handed it. Steps that free
 * an agent or the folder end by pumping and saving.
 */
#include "space/tasks/lifecycle.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/path.h"
#include "plat/host.h"
#include "space/agents/commandline.h"
#include "space/agents/jobagent.h"
#include "space/agents/stream.h"
#include "space/agents/tools.h"
#include "space/git/branches.h"
#include "space/tasks/inplace.h"
#include "space/tasks/manager.h"
#include "space/tasks/prompts.h"
#include "space/tasks/review.h"
#include "space/tasks/texts.h"

namespace tasks {

using agents::NoticeKind;

namespace {

constexpr std::string_view kStoppedText = "Stopped.";

std::uint64_t now_of(const WorkHost& host) { return host.now ? host.now() : 0; }

// A path that ends in a separator has an empty file name, so "/home/app/" is first stepped up to
// "/home/app" and then gives "app". The test for a relative part ends the loop at a bare root,
// whose parent is itself.
std::string folder_name_of(std::string_view project) {
    std::filesystem::path path = core::path_from_utf8(project);
    while (!path.empty() && !path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return core::path_to_utf8(path.filename());
}

// A task in review still counts, because its changes lie in the project folder until it is
// settled; a second in-place task would mix its edits with them.
bool active_in_place(const std::vector<Task>& tasks) {
    return std::any_of(tasks.begin(), tasks.end(), [](const Task& t) {
        return t.in_place && (t.stage == TaskStage::Working || t.stage == TaskStage::Review);
    });
}

// Both automatic switches go off along with the stage. Otherwise the pump that follows would queue
// the failed task again at once.
void send_back(Work& work, Task& task) {
    task.auto_run = false;
    set_stage(task, TaskStage::Backlog);
    work.run_all = false;
}

std::string jobs_count(std::size_t n) { return n == 1 ? "1 job" : std::to_string(n) + " jobs"; }

// Raises the serial on each call, so two sessions get different keys. start_task_agent reads the
// serial right after this call and relies on nothing raising it in between.
std::uint64_t next_key(Work& work) { return kRunKeyTag | ++work.serial; }

// Starts a session with its first message; the message shows in its conversation.
std::expected<void, std::string> start_session(agents::AgentSession& session, const std::string& message,
                                               const WorkHost& host) {
    // The message enters the conversation before it is sent, so it stays visible even when sending
    // fails. On failure `busy` is cleared, since no answer will come to end the wait.
    agents::push_user_message(session.conversation, message);
    auto sent = agents::send_message(session, message, std::nullopt, host.new_sink ? host.new_sink() : nullptr);
    if (!sent) session.conversation.busy = false;
    return sent;
}

// Takes the finished run out of the list first and keeps it in a local, so `conversation` stays
// valid to the end while the list no longer holds the run when tasks are pumped. From the erase
// on, `index` points at another run or past the end.
void manager_finished(Work& work, const WorkHost& host, std::size_t index) {
    ManagerRun run = std::move(work.managers[index]);
    work.managers.erase(work.managers.begin() + static_cast<std::ptrdiff_t>(index));
    const agents::Conversation& conversation = run.session->conversation;
    const std::string text = last_answer_text(conversation);
    ManagerReading reading = read_manager_answer(text, work.crew);
    std::string last_error;
    // Searches from the newest message back, so the latest error is the one reported. It is used
    // only when the answer gave neither a plan nor a reply.
    for (auto it = conversation.messages.rbegin(); it != conversation.messages.rend(); ++it)
        if (const auto* error = std::get_if<agents::ErrorMessage>(&*it)) {
            last_error = error->text;
            break;
        }
    agents::close_agent(*run.session);

    // The task may have been deleted while the Manager was reading; its answer is then dropped,
    // but the pump and the save below still happen.
    if (Task* task = work.store.find(run.task_id)) {
        const std::string label = task_label(work.store, task->id);
        Plan* plan = std::get_if<Plan>(&reading);
        if (auto* answer = std::get_if<ManagerAnswer>(&reading)) {
            // The title is copied because remove_task ends the life of the task that `task` points
            // to.
            const std::string title = task->title;
            remove_task(work.store, run.task_id);
            work.last_answer = answer->text;
            ++work.answers;
            if (host.log) host.log("Task " + title + ": answered by the Manager");
        } else if (plan && set_plan(work.store, run.task_id, std::move(*plan))) {
            // The task is looked up again after the plan was stored, so that nothing below relies
            // on the pointer from before.
            task = work.store.find(run.task_id);
            log_task(host, *task, "planned by the Manager: " + std::to_string(task->subtasks.size()) + " jobs");
            if (auto open = next_unassigned_job(*task)) {
                push_notice(host, NoticeKind::Warning, "Planned: pick an agent",
                            label + "'s job " + job_label(work.store.prefix, *task, *open) +
                                " names no agent of the team. Pick one in its plan.");
            } else {
                push_notice(host, NoticeKind::Finished, label + " is planned",
                            jobs_count(task->subtasks.size()) +
                                (task->auto_run ? ": they start by themselves." : ": open it to read the plan, then run it."));
            }
        } else {
            // A plan that set_plan refuses ends here too, not only an answer that could not be
            // read.
            set_stage(*task, TaskStage::Backlog);
            const std::string reason = last_error.empty() ? "Its answer held no plan tessaloo could read." : last_error;
            push_notice(host, NoticeKind::Warning, label + " was not planned",
                        reason + " The task waits, not planned: Plan it again.");
        }
    }
    pump_tasks(work, host);
    save_tasks(work, host);
}

// Steps of one start; the task is working once its thread is sent.
std::expected<void, std::string> start_steps(Work& work, const WorkHost& host, std::uint32_t id) {
    // The checks come before the stage changes. On an error the task has no thread running, and
    // pump_tasks puts it back in the backlog with the message returned here.
    if (!work.project) return std::unexpected(std::string("no workspace is open"));
    if (!work.git.loaded) return std::unexpected(std::string("Git is still reading the folder: try again in a moment."));
    Task* task = work.store.find(id);
    if (!task) return std::unexpected(std::string("that task is gone"));
    std::string base;
    if (!task->branch.empty()) {
        // A task that already has a branch carries on from it. The repository is checked again,
        // but the result is not used as a base, since the task keeps the one from its first start.
        auto checked = branch_base(work.git);
        if (!checked) return std::unexpected(checked.error());
    } else if (!work.git.repository) {
        task->in_place = true;
    } else if (!task->in_place) {
        // With a repository but no commit the base stays empty. The thread below takes that as the
        // sign to call ensure_repository and to branch from what it returns.
        if (work.git.has_commit) {
            auto checked = branch_base(work.git);
            if (!checked) return std::unexpected(checked.error());
            base = checked->base;
        }
    }
    const auto agent = current_agent(*task);
    // A member with a tool of its own needs that very tool to be found; one set to None is content
    // with any installed tool, which the next check covers.
    if (const agents::CrewMember* member = agent ? work.crew.at(*agent) : nullptr;
        member && member->tool != agents::AgentKind::None) {
        if (auto tool = choose_agent_tool(work.tools, member->tool); !tool) return std::unexpected(tool.error());
    }
    if (!work.tools.any())
        return std::unexpected(std::string("No coding agent is installed. Install Claude Code or Codex first."));

    // The thread may outlive the task and the open project, so it captures copies of the text it
    // needs and no reference to `work` or `task`.
    const std::string project = *work.project;
    auto post = host.post;
    if (task->in_place && task->branch.empty()) {
        // The stage is Working before the thread has done anything. That keeps the agent and the
        // folder taken for any pick made while the snapshot is being made.
        set_stage(*task, TaskStage::Working);
        const std::uint32_t num = task->num;
        host.start_thread([post, project, id, num] {
            WorkReport report = make_report(WorkReport::Kind::Start, id, project);
            if (auto taken = take_in_place_snapshot(project, num); !taken) report.error = taken.error();
            report.folder = project;
            post(std::move(report));
        });
        log_task(host, *task, "starting in the project folder, without a branch");
        return {};
    }
    if (task->branch.empty()) {
        // The name is stored at the first start and used again later, so renaming the task does
        // not send its next job to a different branch.
        task->branch = branch_name(task->title, task->id);
        task->base = base;
    }
    set_stage(*task, TaskStage::Working);
    const std::string branch = task->branch;
    const std::string worktree = worktree_path(work.settings_dir, project, branch);
    host.start_thread([post, project, id, branch, worktree, base = task->base] {
        WorkReport report = make_report(WorkReport::Kind::Start, id, project);
        std::string from = base;
        if (from.empty()) {
            auto made = git::ensure_repository(project);
            if (!made) report.error = made.error();
            else from = *made;
        }
        if (!report.error) {
            // The worktree is tried only when a starting point exists, so the first error is the
            // one that gets reported.
            if (auto added = git::add_task_worktree(project, worktree, branch, from); !added) report.error = added.error();
        }
        report.folder = worktree;
        report.base = from;
        post(std::move(report));
    });
    log_task(host, *task, "starting on its branch");
    return {};
}

// Second half of a start, run when the thread's report arrives. The task may have been stopped or
// deleted meanwhile, which is why its stage is tested again before an agent is launched.
void apply_start(Work& work, const WorkHost& host, const WorkReport& report) {
    Task* task = work.store.find(report.task_id);
    if (task && report.error) {
        set_stage(*task, TaskStage::Backlog);
        push_notice(host, NoticeKind::Error, "The task's branch could not be set up", *report.error);
    } else if (task) {
        // A base that is already known wins; the report fills it in only for a task that started
        // without one.
        if (task->base.empty()) task->base = report.base;
        if (host.refresh_git && !work.git.has_commit) host.refresh_git();  // a first commit may have been made
        // An existing run also prevents the launch, so one task never gets two agents from this
        // path. run_task removes the old run for this reason before it queues.
        if (task->stage == TaskStage::Working && !find_run(work, task->id)) {
            if (auto started = start_task_agent(work, host, task->id, report.folder); !started) {
                // The task is looked up again after the failed launch, and the notice is shown
                // even if it is gone.
                if ((task = work.store.find(report.task_id))) set_stage(*task, TaskStage::Backlog);
                push_notice(host, NoticeKind::Error, "The task did not start", started.error());
            }
        }
    }
    pump_tasks(work, host);
    save_tasks(work, host);
}

// Runs after every event of a task's agent. It gathers edited files and open questions first, then
// does the closing steps once the agent is idle while its task is still Working.
void task_run_event(Work& work, const WorkHost& host, std::size_t index) {
    TaskRun& run = work.runs[index];
    Task* task = work.store.find(run.task_id);
    if (!task) return;
    agents::Conversation& conversation = run.session->conversation;

    if (task->in_place && work.project) {
        // `processed` counts the changed files already looked at, so each is handled once however
        // many events follow. Paths outside the project are left out, and a file edited twice is
        // listed once.
        for (std::size_t i = run.processed; i < conversation.changed_files.size(); ++i) {
            auto path = relative_to_project(conversation.changed_files[i], *work.project);
            if (path && std::find(task->edited.begin(), task->edited.end(), *path) == task->edited.end())
                task->edited.push_back(*path);
        }
        run.processed = conversation.changed_files.size();
    }

    // A notice appears only when the number of open questions has grown, and it names the first of
    // the new ones. Going from 1 to 3 gives one notice, about the second question.
    if (conversation.pending.size() > run.pending_seen) {
        const auto agent = current_agent(*task);
        const agents::CrewMember* member = agent ? work.crew.at(*agent) : nullptr;
        push_notice(host, NoticeKind::Warning, "Needs your answer",
                    (member ? member->name : std::string("An agent")) + " waits for your yes to use " +
                        conversation.pending[run.pending_seen].tool_label + " in " + task->title +
                        ". Answer it under the task, in the Workstation.");
    }
    // The count is stored when it shrinks as well, so a question that comes after an answered one
    // is noticed again.
    run.pending_seen = conversation.pending.size();

    // stop_task puts the task in the backlog before late events can arrive, so those end here and
    // cannot move it to review.
    if (conversation.busy || task->stage != TaskStage::Working) return;
    // Only the last message decides: an error the agent got past does not count. The text that
    // stop_task adds is a wish of the user and not a failure.
    bool failed = false;
    if (!conversation.messages.empty())
        if (const auto* error = std::get_if<agents::ErrorMessage>(&conversation.messages.back()))
            failed = error->text != kStoppedText;
    const std::string text = last_answer_text(conversation);
    const bool more = record_run_result(*task, run.job, text, failed);
    const std::string label = task_label(work.store, task->id);
    if (more) {
        // The next job gets a session of its own, so this run is removed. From here on `run` and
        // `conversation` refer to something that is gone; the answer and the label were copied
        // before.
        remove_run(work, task->id);
        set_stage(*task, TaskStage::Queued);
        log_task(host, *task, "a job is done; the next one is queued");
    } else if (failed && (!task->planned || current_job(*task))) {
        // Reached when a failed task has no plan, or still has a job to do. A failed task whose
        // plan has no current job goes to review instead.
        send_back(work, *task);
        log_task(host, *task, "its agent stopped with an error: back in the backlog");
        push_notice(host, NoticeKind::Error, "Stopped",
                    label + ": its agent stopped with an error before it was done. It is back in the backlog; Run "
                            "carries on from its branch.");
    } else {
        set_stage(*task, TaskStage::Review);
        log_task(host, *task, "needs review");
        push_notice(host, NoticeKind::Warning, "Needs review", label + " is ready for your review.");
        refresh_review_changes(work, host, task->id, true);
    }
    pump_tasks(work, host);
    save_tasks(work, host);
}

// Uses the title carried in the report, because delete_task has already removed the task from the
// store.
void apply_cleanup(Work& /*work*/, const WorkHost& host, const WorkReport& report) {
    for (const std::string& line : report.log_lines)
        if (host.log) host.log("Task " + report.title + ": " + line);
}

}  // namespace

// Defined with the approval steps.
void apply_review_report(Work& work, const WorkHost& host, const WorkReport& report);

// The task is saved before the Manager is started. If no tool is installed or the session fails,
// the request is still in the backlog and can be planned later.
std::uint32_t ask_manager(Work& work, const WorkHost& host, std::string_view text, std::vector<std::string> files,
                          int mode) {
    const std::uint32_t id =
        add_task(work.store, TaskKind::Feature, text, false, std::move(files), std::nullopt, now_of(host));
    Task* task = work.store.find(id);
    task->auto_run = work.store.auto_run;
    task->prompted = trim_text(text);
    save_tasks(work, host);
    run_manager(work, host, id, mode);
    return id;
}

// Does nothing without a project, for a task outside the backlog, or for one a Manager is already
// reading, so repeated calls do not start a second reading.
void run_manager(Work& work, const WorkHost& host, std::uint32_t task_id, int mode) {
    if (!work.project) return;
    Task* task = work.store.find(task_id);
    if (!task || task->stage != TaskStage::Backlog) return;
    for (const ManagerRun& run : work.managers)
        if (run.task_id == task_id) return;
    auto fail = [&](const std::string& error) {
        push_notice(host, NoticeKind::Warning, "The Manager can't read it",
                    error + " The task waits in the backlog until one is.");
    };
    // None asks for no particular tool, so the choice is left to what is installed.
    auto tool = choose_agent_tool(work.tools, agents::AgentKind::None);
    if (!tool) return fail(tool.error());
    auto session = std::make_unique<agents::AgentSession>();
    session->kind = tool->kind;
    session->program = tool->path;
    session->arguments = agents::manager_arguments(tool->kind);
    session->folder = *work.project;
    if (auto key = agents::load_agent_key(tool->kind))
        session->environment.emplace_back(std::string(agents::key_variable(tool->kind)), *key);
    session->key = next_key(work);
    const std::string message =
        manager_prompt(folder_name_of(*work.project), task->prompt, task->files, work.crew, mode == 1);
    // The session joins the list, and the task changes stage, only after the message went out. On
    // failure the session is dropped here and the task stays as it was in the backlog.
    if (auto started = start_session(*session, message, host); !started) return fail(started.error());
    work.managers.push_back(ManagerRun{task_id, std::move(session), tool->kind});
    ++work.answers;
    set_stage(*task, TaskStage::Planning);
    log_task(host, *task, "the Manager reads it");
    save_tasks(work, host);
}

// Decides by what the task already has. With a plan, no job may be without an agent and one must
// be left to do; without a plan but with an agent it is queued as it is; with neither it goes to
// the Manager first.
void run_task(Work& work, const WorkHost& host, std::uint32_t task_id) {
    Task* task = work.store.find(task_id);
    if (!task || (task->stage != TaskStage::Backlog && task->stage != TaskStage::Review)) return;
    if (task->planned) {
        if (auto open = next_unassigned_job(*task)) {
            push_notice(host, NoticeKind::Warning, "Pick an agent first",
                        job_label(work.store.prefix, *task, *open) +
                            " has no agent. Pick one in the task's plan, then run it.");
            return;
        }
        if (!current_job(*task)) return;
    } else if (!task->agent) {
        run_manager(work, host, task_id, 0);
        return;
    }
    // A run kept from an earlier round would make apply_start skip the launch, leaving the task
    // Working with no agent at it.
    remove_run(work, task_id);
    set_stage(*task, TaskStage::Queued);
    log_task(host, *task, "queued");
    pump_tasks(work, host);
    save_tasks(work, host);
}

// Chooses which backlog tasks queue themselves, without changing them. A single task in review
// holds all of this back, so automatic work waits until the user has dealt with it.
std::vector<std::uint32_t> pick_auto_queue(const std::vector<Task>& tasks, bool backlog_auto, bool run_all) {
    std::vector<std::uint32_t> queued;
    if (std::any_of(tasks.begin(), tasks.end(), [](const Task& t) { return t.stage == TaskStage::Review; }))
        return queued;
    std::set<std::uint32_t> busy;
    bool active = false;
    for (const Task& task : tasks)
        if (task.stage == TaskStage::Queued || task.stage == TaskStage::Working) {
            active = true;
            if (auto agent = current_agent(task)) busy.insert(*agent);
        }
    if (backlog_auto) {
        for (const Task& task : tasks) {
            if (task.stage != TaskStage::Backlog || !task.auto_run || !is_runnable(task)) continue;
            const auto agent = current_agent(task);
            if (!agent || busy.contains(*agent)) continue;
            // Each pick claims its agent for the rest of the pass. With tasks A and B for agent 1
            // and C for agent 2, all set to run by themselves and both agents idle, A and C are
            // queued and B waits.
            busy.insert(*agent);
            queued.push_back(task.id);
        }
    }
    // Running everything goes one task at a time in list order: the next is taken only when none
    // is queued or working and the step above picked nothing.
    if (run_all && queued.empty() && !active) {
        for (const Task& task : tasks)
            if (task.stage == TaskStage::Backlog && is_runnable(task)) {
                queued.push_back(task.id);
                break;
            }
    }
    return queued;
}

// Picks from the queued tasks in list order, with at most one per agent and one in the project
// folder. Say X (agent 1) and Y (agent 2) work in place and Z (agent 2) has a branch: X starts, Y
// is passed over because the folder is taken, and Z still starts because Y did not claim agent 2.
std::vector<std::uint32_t> pick_startable(const std::vector<Task>& tasks, bool folder_busy) {
    std::set<std::uint32_t> busy;
    for (const Task& task : tasks)
        if (task.stage == TaskStage::Working)
            if (auto agent = current_agent(task)) busy.insert(*agent);
    // The folder counts as taken when the caller says so, or when an in-place task is working or
    // in review.
    bool taken = folder_busy || active_in_place(tasks);
    std::vector<std::uint32_t> start;
    for (const Task& task : tasks) {
        if (task.stage != TaskStage::Queued) continue;
        const auto agent = current_agent(task);
        if (!agent || (task.in_place && taken) || busy.contains(*agent)) continue;
        start.push_back(task.id);
        busy.insert(*agent);
        if (task.in_place) taken = true;
    }
    return start;
}

// The one place where waiting tasks advance: backlog to queued, then queued to working. The order
// matters, because a task queued in the first step can start in the same call.
void pump_tasks(Work& work, const WorkHost& host) {
    auto& list = work.store.tasks;
    if (work.run_all) {
        const bool active = std::any_of(list.begin(), list.end(), [](const Task& t) {
            return t.stage == TaskStage::Queued || t.stage == TaskStage::Working || t.stage == TaskStage::Review;
        });
        const bool runnable = std::any_of(list.begin(), list.end(),
                                          [](const Task& t) { return t.stage == TaskStage::Backlog && is_runnable(t); });
        // Running everything switches itself off when nothing is under way and nothing can be run,
        // so a task added later is not started by surprise.
        if (!active && !runnable) work.run_all = false;
    }
    for (std::uint32_t id : pick_auto_queue(list, work.store.auto_run, work.run_all)) {
        Task* task = work.store.find(id);
        set_stage(*task, TaskStage::Queued);
        log_task(host, *task, "queued by itself");
    }
    // In a folder without Git every new task works in place: known before
    // the pick, so that two of them never start in the folder together.
    if (work.git.loaded && !work.git.repository)
        for (Task& task : list)
            if (task.stage == TaskStage::Queued && task.branch.empty()) task.in_place = true;
    // The picks are ids and not pointers, so each is looked up afresh. A failed start returns that
    // task to the backlog and the loop goes on with the others.
    for (std::uint32_t id : pick_startable(list, !work.folder_busy.empty())) {
        if (auto started = start_steps(work, host, id); !started) {
            if (Task* task = work.store.find(id)) set_stage(*task, TaskStage::Backlog);
            push_notice(host, NoticeKind::Error, "The task did not start", started.error());
        }
    }
}

std::expected<BranchBase, std::string> branch_base(const ProjectGit& git) {
    if (!git.loaded || !git.repository)
        return std::unexpected(std::string(
            "Each task works on a branch of its own: make this folder a git repository first (in the Git panel)."));
    if (!git.has_commit)
        return std::unexpected(std::string(
            "Each task works on a branch of its own: commit something first, so there is a commit to branch from."));
    // Git gives the branch name as "HEAD" when no branch is checked out. That word would mean
    // something else after the next checkout, so the head value is used as the base instead.
    return BranchBase{git.branch == "HEAD" ? git.head : git.branch};
}

// Launches the agent in a folder that is already prepared. The run is added to the list only after
// the first message was sent, so an early return leaves no half-made run; the caller handles the
// stage.
std::expected<void, std::string> start_task_agent(Work& work, const WorkHost& host, std::uint32_t task_id,
                                                  const std::string& folder) {
    Task* task = work.store.find(task_id);
    if (!task) return std::unexpected(std::string("that task is gone"));
    const std::string nobody = "nobody can run it: plan it, or give its job an agent";
    std::optional<std::size_t> job;
    if (task->planned) {
        // The current job is asked for now and not passed in, so a plan changed while the folder
        // was being prepared is taken as it stands.
        job = current_job(*task);
        if (!job) return std::unexpected(nobody);
    }
    const auto agent = job ? task->subtasks[*job].agent : task->agent;
    // Slot 0 counts as having no agent, the same as an empty value.
    if (!agent || *agent == 0) return std::unexpected(nobody);
    const agents::CrewMember* found = work.crew.at(*agent);
    if (!found) return std::unexpected(std::string("its agent left the team"));
    // A copy, which the run keeps as well, so later changes to the team do not alter a run in
    // progress.
    const agents::CrewMember member = *found;
    auto tool = choose_agent_tool(work.tools, member.tool);
    if (!tool) return std::unexpected(tool.error());

    // A review task is read-only even for a member who may edit.
    const bool read_only = !member.edit_access || task->kind == TaskKind::Review;
    // Asking before a tool is used needs both the team's setting and Claude Code; with any other
    // tool the setting has no effect, and the message is not changed for it.
    const bool ask = work.crew.manager.ask && tool->kind == agents::AgentKind::ClaudeCode;
    const std::vector<std::string> scope = job_scope(*task, job, member.scope);
    agents::JobAgent setup;
    setup.kind = tool->kind;
    setup.read_only = read_only;
    setup.ask = ask;
    setup.project = work.project.value_or(folder);
    setup.folder = folder;
    setup.scope = scope;
    if (!task->branch.empty()) setup.names.branch = task->branch;
    setup.names.display_id = task_label(work.store.prefix, *task);
    setup.names.job = job;
    // `setup` holds only a pointer to this value, so the local has to stay alive until
    // prepare_job_agent has returned.
    const std::optional<agents::ProjectDatabase> database =
        host.project_database ? host.project_database() : std::nullopt;
    setup.database = database ? &*database : nullptr;
    auto session = std::make_unique<agents::AgentSession>();
    if (auto prepared = agents::prepare_job_agent(*session, setup, tool->path); !prepared)
        return std::unexpected(prepared.error());

    std::string message = job ? job_prompt(*task, work.store.prefix, *job, member, scope, read_only, work.crew)
                              : task_prompt(*task, member, read_only);
    // The reason goes into one message only: it is cleared here, and the revision is raised
    // because the stored task has changed.
    if (!trim_text(task->fix_reason).empty()) {
        message = with_fix_reason(message, task->fix_reason);
        task->fix_reason.clear();
        ++work.store.revision;
    }
    if (ask) message = ask_variant(message);
    session->key = next_key(work);
    const std::uint64_t serial = work.serial;
    if (auto started = start_session(*session, message, host); !started) return started;

    TaskRun run;
    run.task_id = task_id;
    run.job = job;
    run.session = std::move(session);
    run.serial = serial;
    run.tool = tool->kind;
    run.member = member;
    run.folder = folder;
    work.runs.push_back(std::move(run));
    if (host.log)
        host.log("Task " + task->title + ": " + member.name + " started " +
                 (job ? "job " + job_label(work.store.prefix, *task, *job) : std::string("it")) + " with " +
                 std::string(agents::tool_name(tool->kind)) + " " +
                 (task->branch.empty() ? std::string("in the project folder") : "on " + task->branch));
    if (host.repaint) host.repaint();
    return {};
}

// A thread can finish after another project was opened. Its report is dropped then, because the
// task id in it could match an unrelated task of the new project.
void apply_work_report(Work& work, const WorkHost& host, WorkReport report) {
    if (!work.project || *work.project != report.project) return;
    switch (report.kind) {
    case WorkReport::Kind::Start: apply_start(work, host, report); break;
    case WorkReport::Kind::Cleanup: apply_cleanup(work, host, report); break;
    case WorkReport::Kind::ReviewRead: apply_review_changes(work, host, report); break;
    default: apply_review_report(work, host, report); break;
    }
}

// Finds the session by its key, among the Managers first and then among the runs. True means that
// the key belonged to one of them, even if the event itself was ignored; false lets the caller
// look elsewhere.
bool on_agent_event(Work& work, const WorkHost& host, std::uint64_t key, std::uint64_t generation,
                    const agents::AgentEvent& event) {
    for (std::size_t i = 0; i < work.managers.size(); ++i) {
        agents::AgentSession& session = *work.managers[i].session;
        if (session.key != key) continue;
        // An event from an earlier generation of the same session is swallowed, so leftovers of a
        // closed agent do not reach the conversation that followed.
        if (generation != session.generation) return true;
        agents::apply_agent_event(session, generation, event);
        if (host.repaint) host.repaint();
        // manager_finished erases this entry, so `session` and the loop index must not be used
        // afterwards; the function returns at once.
        if (!session.conversation.busy) manager_finished(work, host, i);
        return true;
    }
    for (std::size_t i = 0; i < work.runs.size(); ++i) {
        agents::AgentSession& session = *work.runs[i].session;
        if (session.key != key) continue;
        if (generation != session.generation) return true;
        agents::apply_agent_event(session, generation, event);
        if (host.repaint) host.repaint();
        task_run_event(work, host, i);
        return true;
    }
    return false;
}

// Stores what a run left behind and answers true only when the plan has another job to go on with.
// With a valid job of a planned task the text becomes that job's report; in other cases it becomes
// the summary of the whole task.
bool record_run_result(Task& task, std::optional<std::size_t> job, std::string_view text, bool failed) {
    if (job && *job < task.subtasks.size() && task.planned) {
        Job& current = task.subtasks[*job];
        const std::string trimmed = trim_text(text);
        // A failed job that said something keeps its words as the report; only a silent one gets
        // the fixed sentence. Neither is marked done, so the job can be run again.
        if (failed && trimmed.empty()) {
            current.report = "Stopped before it was done.";
            current.done = false;
        } else {
            current.report = trimmed;
            current.done = !failed;
            // The job has to be marked done before current_job is asked, or the same job could be
            // given as the next one.
            if (!failed && current_job(task)) return true;
        }
        // Built when the work pauses or ends. Jobs without a report are skipped but keep their
        // number in the plan: if only the first and third have one, the headings start with 1 and
        // 3.
        std::string summary;
        for (std::size_t i = 0; i < task.subtasks.size(); ++i) {
            const Job& j = task.subtasks[i];
            if (j.report.empty()) continue;
            if (!summary.empty()) summary += "\n\n";
            summary += "**" + std::to_string(i + 1) + ". " + j.title + "**\n\n" + j.report;
        }
        task.summary = summary;
        return false;
    }
    task.summary = std::string(text);
    return false;
}

// Turns a path named by an agent into one below the project, or none if it lies outside. On
// Windows "C:\work\app\src\a.cpp" with project "c:/work/app/" gives "src/a.cpp".
std::optional<std::string> relative_to_project(std::string_view path, std::string_view project) {
    auto normal = [](std::string_view text) {
        std::string out(text);
        std::replace(out.begin(), out.end(), '\\', '/');
        while (out.size() > 1 && out.back() == '/') out.pop_back();
        return out;
    };
    const std::string p = normal(path);
    const std::string root = normal(project);
    // Absolute means a leading slash or a colon in second place, as in "C:". Both forms are
    // recognised on every platform.
    const bool absolute = (!p.empty() && p.front() == '/') || (p.size() >= 2 && p[1] == ':');
    if (!absolute) {
        std::string_view rest = p;
        while (rest.starts_with("./")) rest.remove_prefix(2);
        // A relative path is taken as relative to the project, and the check turns away one that
        // does not stay inside it.
        if (!is_contained_relative_path(rest)) return std::nullopt;
        return std::string(rest);
    }
    // The character after the root must be a slash, so "/work/app2/x" does not pass for a file of
    // "/work/app". The length test comes first: it keeps the index in range and refuses the
    // project folder itself.
    if (p.size() <= root.size() + 1 || p[root.size()] != '/') return std::nullopt;
    const bool fold_case = plat::command_rules().windows_lookup;
    for (std::size_t i = 0; i < root.size(); ++i) {
        char a = p[i], b = root[i];
        if (fold_case) {
            // Only the letters A to Z are folded, and only for the comparison; the path returned
            // keeps the case it came with.
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        if (a != b) return std::nullopt;
    }
    std::string rest = p.substr(root.size() + 1);
    if (!is_contained_relative_path(rest)) return std::nullopt;
    return rest;
}

// Ends the agent but leaves the run in the list, so its conversation can still be read. The next
// run_task removes it.
void stop_task(Work& work, const WorkHost& host, std::uint32_t task_id) {
    Task* task = work.store.find(task_id);
    if (!task) return;
    if (TaskRun* run = find_run(work, task_id)) {
        agents::Conversation& conversation = run->session->conversation;
        // Read before the agent is closed, because the steps below are meant only for an agent
        // that was interrupted. A run that had already ended keeps the result it recorded.
        const bool was_busy = conversation.busy;
        agents::close_agent(*run->session);
        if (was_busy) {
            agents::push_message(conversation, agents::ErrorMessage{std::string(kStoppedText)});
            conversation.busy = false;
            conversation.pending.clear();
            // Recorded as failed, so the job is not marked done and running the task again takes
            // it up. Whatever the agent had said so far is kept as its report.
            record_run_result(*task, run->job, last_answer_text(conversation), true);
        }
    }
    // Without clearing these two switches the pump below could start the task again right after
    // the user stopped it.
    task->auto_run = false;
    set_stage(*task, TaskStage::Backlog);
    work.run_all = false;
    log_task(host, *task, "stopped: back in the backlog");
    pump_tasks(work, host);
    save_tasks(work, host);
}

// Example: "Add a login" and "use a larger font" become "Add a login", a blank line, then "Asked
// after a review: use a larger font". The outer trim removes the blank line when the prompt was
// empty.
std::string fold_change(std::string_view prompt, std::string_view text) {
    return trim_text(trim_text(prompt) + "\n\nAsked after a review: " + trim_text(text));
}

// Takes one of two ways. If the task still has a run, the request goes into that conversation as a
// further message; otherwise it is written into the plan or the prompt and the task is run afresh.
void ask_change(Work& work, const WorkHost& host, std::uint32_t task_id, std::string_view text) {
    Task* task = work.store.find(task_id);
    if (!task) return;
    const std::optional<std::size_t> added = add_review_job(*task, text);
    if (added) {
        ++work.store.revision;
        // The open run is pointed at the new job, so that its next answer is recorded there and
        // does not overwrite the report of the job before.
        if (TaskRun* run = find_run(work, task_id)) run->job = added;
        log_task(host, *task, "a change was asked for: a new job");
    }
    if (TaskRun* run = find_run(work, task_id)) {
        agents::AgentSession& session = *run->session;
        agents::push_user_message(session.conversation, std::string(text));
        // Passing the session id continues the earlier conversation, so the agent still knows what
        // it did. A first message passes none.
        auto sent = agents::send_message(session, text, session.conversation.session_id,
                                         host.new_sink ? host.new_sink() : nullptr);
        if (sent) {
            set_stage(*task, TaskStage::Working);
            log_task(host, *task, "change asked for");
            save_tasks(work, host);
        } else {
            // When sending fails the stage is left alone, and the error shows in the conversation
            // where the user typed the request.
            agents::push_message(session.conversation, agents::ErrorMessage{sent.error()});
            session.conversation.busy = false;
        }
        if (host.repaint) host.repaint();
        return;
    }
    if (!added) {
        // Without a new job of its own the request is added to the job that runs next, or to the
        // task's prompt when there is none, so the new agent is told of it.
        if (auto job = current_job(*task)) {
            task->subtasks[*job].prompt = fold_change(task->subtasks[*job].prompt, text);
        } else {
            task->prompt = fold_change(task->prompt, text);
        }
        ++work.store.revision;
    }
    // The stage is set first because run_task accepts only tasks in the backlog or in review.
    set_stage(*task, TaskStage::Backlog);
    run_task(work, host, task_id);
}

void delete_task(Work& work, const WorkHost& host, std::uint32_t task_id) {
    const Task* found = work.store.find(task_id);
    if (!found) return;
    // A full copy, since the store's task is gone after remove_task while its branch, number and
    // title are still needed, on the threads as well.
    const Task task = *found;
    // The run goes before the clean-up is started, so that its agent is not left working in a
    // folder about to be removed.
    remove_run(work, task_id);
    remove_task(work.store, task_id);
    if (work.project && task.in_place) {
        const std::string project = *work.project;
        host.start_thread([project, num = task.num] { drop_in_place_snapshot(project, num); });
    }
    // The worktree is cleaned up only for a task that is not done and has a branch. branch_base
    // serves as a plain test here: without a readable repository and a commit, no removal is
    // tried.
    if (work.project && !task.done && !task.branch.empty() && branch_base(work.git)) {
        const std::string project = *work.project;
        const std::string root = worktrees_root(work.settings_dir);
        const std::string worktree = worktree_path(work.settings_dir, project, task.branch);
        auto post = host.post;
        host.start_thread([post, project, root, worktree, task] {
            // A branch that holds work not in the project is kept: the task
            // may have been the only place that work lives.
            git::RemovedWorktree removed =
                git::remove_task_worktree(project, root, worktree, task.branch, git::BranchRemoval::Safe);
            WorkReport report = make_report(WorkReport::Kind::Cleanup, task.id, project);
            report.title = task.title;
            if (removed.branch_kept)
                report.log_lines.push_back("its branch " + task.branch +
                                           " was kept: it holds work not added to the project");
            for (const std::string& problem : removed.problems)
                report.log_lines.push_back("its clean-up failed: " + problem);
            // A clean-up with nothing to tell posts no report, so an ordinary deletion adds no
            // line to the log.
            if (!report.log_lines.empty()) post(std::move(report));
        });
    }
    pump_tasks(work, host);
    save_tasks(work, host);
}

}  // namespace tasks
