// Approval, adding to the project, pull requests and rewind: the Git work
// runs on job threads; their reports are applied here on the UI thread.

#include <algorithm>

#include "space/git/branches.h"
#include "space/git/identity.h"
#include "space/git/merge.h"
#include "space/git/run.h"
#include "space/tasks/added.h"
#include "space/tasks/inplace.h"
#include "space/tasks/lifecycle.h"
#include "space/tasks/review.h"
#include "space/tasks/texts.h"

namespace tasks {

using agents::NoticeKind;

namespace {

// Used in two places: as the whole text of the "Not yet" notice, and as an approval's outcome
// text, where approved() puts " Then use Add to project in the Git panel." after it. Any new
// wording has to read well in both.
constexpr std::string_view kFolderRule =
    "A task without a branch is working in the project folder: add this once it is approved.";

// Working and Review both count, because a task in review still has its unapproved changes lying
// in the project folder. Once approved it is Done and no longer holds the folder.
bool active_in_place(const std::vector<Task>& tasks) {
    return std::any_of(tasks.begin(), tasks.end(), [](const Task& t) {
        return t.in_place && (t.stage == TaskStage::Working || t.stage == TaskStage::Review);
    });
}

// The Notice "Not yet" when an in-place task holds the folder.
bool folder_rule_allows(const Work& work, const WorkHost& host) {
    // Refusing also tells the user, so callers simply return on false and add no notice of their
    // own.
    if (!active_in_place(work.store.tasks)) return true;
    push_notice(host, NoticeKind::Warning, "Not yet", std::string(kFolderRule));
    return false;
}

std::string file_count(std::size_t n) { return n == 1 ? "1 file" : std::to_string(n) + " files"; }

// Does nothing when the task has no run. The run's entry stays in place here; approved() takes it
// out with remove_run once the approval has gone through.
void kill_agent(Work& work, std::uint32_t task_id) {
    if (TaskRun* run = find_run(work, task_id)) agents::close_agent(*run->session);
}

// The last step of an approval, on the UI thread. `outcome` is 0 when the branch was merged into
// the project, 1 when the work is committed but the merge was held back or failed (`text` says
// why), and 2 when no merge was tried. `merge_commit` has a meaning for 0 only.
void approved(Work& work, const WorkHost& host, std::uint32_t id, std::vector<std::string> changes,
              std::uint8_t outcome, const std::string& text, const std::string& merge_commit) {
    // The bookkeeping is cleared before the task is looked up, so a task that left the store while
    // its job ran leaves no in-flight mark, identity request or run behind.
    work.in_flight.erase(id);
    work.needs_identity.erase(id);
    remove_run(work, id);
    Task* task = work.store.find(id);
    if (!task) return;
    set_stage(*task, TaskStage::Done, host.now ? host.now() : 0);
    task->changes = std::move(changes);
    const std::size_t n = task->changes.size();
    const std::string& title = task->title;
    const std::string commit_hint = work.git.repository ? " Commit them when you're ready." : "";
    // The order of the cases matters: a branch is tested before in-place, and the outcome is
    // looked at just for a branch with changes. The last case is a task with neither a branch nor
    // the in-place flag.
    if (!task->branch.empty() && n > 0) {
        if (outcome == 0)
            push_notice(host, NoticeKind::Finished, "Approved", title + " is in your project now. See it in the App Manager card.");
        else if (outcome == 1)
            push_notice(host, NoticeKind::Warning, "Approved",
                        title + " is approved but not in your project yet. " + text +
                            " Then use Add to project in the Git panel.");
        else
            push_notice(host, NoticeKind::Finished, "Approved",
                        title + " is committed on " + task->branch + ". Create its pull request in the Git panel.");
    } else if (!task->branch.empty()) {
        push_notice(host, NoticeKind::Finished, "Approved", title + " changed no file, so its branch went.");
    } else if (task->in_place && n == 0) {
        push_notice(host, NoticeKind::Finished, "Approved", title + " changed no file.");
    } else if (task->in_place) {
        // Counts the changed paths that are missing from the task's own list of edits. With
        // changes a, b, c and edits a, c the count is 1, so the notice becomes a warning that 1
        // file was changed by something else.
        const std::size_t others = static_cast<std::size_t>(std::count_if(
            task->changes.begin(), task->changes.end(), [&](const std::string& path) {
                return std::find(task->edited.begin(), task->edited.end(), path) == task->edited.end();
            }));
        if (others == 0)
            push_notice(host, NoticeKind::Finished, "Approved",
                        title + " changed " + file_count(n) + " in your project folder, kept as they are." + commit_hint);
        else
            push_notice(host, NoticeKind::Warning, "Approved",
                        title + " changed " + file_count(n) + " in your project folder. " + file_count(others) +
                            " its agents didn't edit themselves (a command they ran, or you): check them in the task." +
                            commit_hint);
    } else {
        push_notice(host, NoticeKind::Finished, "Approved", title + " is done.");
    }
    log_task(host, *task,
             n == 0 ? "approved" : task->in_place ? "approved: its changes kept in the folder" : "approved and committed");
    // The commit id is kept because rewind_task hands it to Git later, and `merged` makes
    // add_to_project refuse the task. Both are set before save_tasks, so the saved task carries
    // them.
    if (outcome == 0) {
        task->merged = true;
        task->merge = merge_commit;
    }
    if (host.refresh_git) host.refresh_git();
    pump_tasks(work, host);
    save_tasks(work, host);
}

// Puts a done task back in review after its Git job succeeded. The branch name is kept, so the
// same task can go through start_approval again, which accepts tasks in Review only.
void rewound(Work& work, const WorkHost& host, Task& task, bool reverted, bool pr_closed) {
    set_stage(task, TaskStage::Review);
    task.rewound = true;
    // Without a revert the merge fields stay as they were. Clearing them after one lets the task
    // be added to the project again once it is approved anew.
    if (reverted) {
        task.merged = false;
        task.merge.clear();
    }
    // An empty `pr` is what add_to_project and create_pull_request test for, so a closed pull
    // request has to be forgotten here or both would go on refusing the task.
    if (pr_closed) task.pr.clear();
    // When the merge was undone and the pull request closed in one rewind, the notice speaks of
    // the undo commit alone.
    if (reverted)
        push_notice(host, NoticeKind::Finished, "Rewound",
                    task.title + "'s changes are out of your project (an undo commit on " + task.base +
                        "). Say what to fix, then Fix.");
    else if (pr_closed)
        push_notice(host, NoticeKind::Finished, "Rewound",
                    task.title + "'s pull request is closed. Its changes stay on its branch. Say what to fix, then Fix.");
    else
        push_notice(host, NoticeKind::Finished, "Rewound",
                    task.title + " is back in review; its changes stay on its branch. Say what to fix, then Fix.");
    log_task(host, task, "rewound");
    refresh_review_changes(work, host, task.id, true);
    if (host.refresh_git) host.refresh_git();
    pump_tasks(work, host);
    save_tasks(work, host);
}

// A done task whose branch holds approved work, ready for a Git job.
Task* done_with_work(Work& work, std::uint32_t id) {
    // An empty change list rules a task out because its approval found no file to commit, which
    // leaves nothing to merge, propose or rewind. The result points into the store, so the jobs
    // below copy the fields they need instead of keeping it.
    Task* task = work.store.find(id);
    if (!task || task->stage != TaskStage::Done || task->branch.empty() || task->changes.empty()) return nullptr;
    return task;
}

// Callers rely on this before they dereference work.project. The in-flight test is per task: a job
// for another task does not stop this one.
bool can_start_job(const Work& work, std::uint32_t id) {
    return work.project && branch_base(work.git) && !work.in_flight.contains(id);
}

struct GivenIdentity {
    git::Identity identity;
    git::IdentityScope scope = git::IdentityScope::Project;
};

// Approval takes one of three ways. A branch is committed, and perhaps merged, on a job thread; an
// in-place task has its changes listed on a job thread; anything else is finished at once without
// a job. A task that is not in review, or already has a job, is ignored silently.
void start_approval(Work& work, const WorkHost& host, std::uint32_t id, std::optional<GivenIdentity> given) {
    Task* task = work.store.find(id);
    if (!task || task->stage != TaskStage::Review || work.in_flight.contains(id)) return;
    // Copied so that the job thread holds no reference to `host`, which may be gone by the time
    // the job reports.
    const auto post = host.post;
    if (!task->branch.empty() && work.project && branch_base(work.git)) {
        // The agent is closed before the job starts, so that it does not go on editing the
        // worktree while its files are being committed.
        kill_agent(work, id);
        // Set before the thread starts, so a second approval of this task stops at the guard
        // above. The report takes both marks off again, whether the job succeeded or failed.
        work.in_flight.insert(id);
        work.folder_busy.insert(id);
        // The title is the commit's subject line and the prompt its body after a blank line. A
        // prompt that is blank, or equal to the title once trimmed, is left out: the title "Fix
        // login" with the prompt " Fix login " gives just "Fix login".
        std::string message = task->title;
        if (std::string prompt = trim_text(task->prompt); !prompt.empty() && prompt != task->title)
            message += "\n\n" + prompt;
        // Read now, on the UI thread, because the job must not touch the task store. The job
        // therefore works with the state at its start.
        const bool in_place_busy = active_in_place(work.store.tasks);
        host.start_thread([post, project = *work.project, root = worktrees_root(work.settings_dir),
                           worktree = worktree_path(work.settings_dir, *work.project, task->branch),
                           branch = task->branch, base = task->base, message, in_place_busy, given, id] {
            WorkReport report = make_report(WorkReport::Kind::Approval, id, project);
            if (given) {
                // The identity has to be in place before the commit that needs it. A failure here
                // is posted without identity_missing, so it shows as an error notice and does not
                // open the sheet again.
                if (auto set = git::set_identity(project, given->identity, given->scope); !set) {
                    report.error = "Git's name and e-mail address were not set: " + set.error();
                    post(std::move(report));
                    return;
                }
            }
            auto changed = git::commit_task_work(project, root, worktree, branch, base, message);
            if (!changed) {
                report.error = changed.error();
                // An unknown identity is marked apart from other commit errors, so that
                // apply_review_report asks for it instead of reporting a failure. Whatever can be
                // read of it goes along.
                if (git::identity_unknown(changed.error())) {
                    report.identity_missing = true;
                    report.identity = git::read_identity(worktree);
                }
            } else {
                report.changes = *changed;
                // No local merge when nothing changed, or when the project has a Git remote, where
                // the work goes in by pull request. Outcome 2 covers both, and approved() tells
                // them apart by the change list.
                if (changed->empty() || git::has_git_remote(project)) {
                    report.outcome = 2;
                } else if (in_place_busy) {
                    report.outcome = 1;
                    report.outcome_text = std::string(kFolderRule);
                } else if (auto merged = git::merge_task_branch(project, branch, base)) {
                    report.outcome = 0;
                    report.merge_commit = *merged;
                } else {
                    // A failed merge does not fill report.error: the work is already committed on
                    // its branch, so the approval stands and add_to_project can try the merge
                    // later.
                    report.outcome = 1;
                    report.outcome_text = merged.error();
                }
            }
            post(std::move(report));
        });
    } else if (task->in_place && work.project) {
        kill_agent(work, id);
        work.in_flight.insert(id);
        host.start_thread([post, project = *work.project, num = task->num, id] {
            WorkReport report = make_report(WorkReport::Kind::Approval, id, project);
            // The changes are read before the snapshot is dropped, and nothing is committed: the
            // files stay in the folder as they are.
            report.changes = in_place_changes(project, num);
            drop_in_place_snapshot(project, num);
            report.outcome = 2;
            post(std::move(report));
        });
    } else {
        // No job runs on this path, so the task reaches Done within this call, with an empty
        // change list.
        approved(work, host, id, {}, 2, "", "");
    }
    if (host.repaint) host.repaint();
}

}  // namespace

void approve_task(Work& work, const WorkHost& host, std::uint32_t id) { start_approval(work, host, id, std::nullopt); }

void approve_with_identity(Work& work, const WorkHost& host, std::uint32_t id, const git::Identity& identity,
                           git::IdentityScope scope) {
    // An identity that does not pass the check ends the call before anything starts, and the task
    // stays in review.
    if (git::identity_problem(identity)) return;
    start_approval(work, host, id, GivenIdentity{identity, scope});
}

// Merges the branch of a task that was approved but not merged. A task already merged, or one with
// a pull request, is turned away without a notice.
void add_to_project(Work& work, const WorkHost& host, std::uint32_t id) {
    Task* task = done_with_work(work, id);
    if (!task || task->merged || !task->pr.empty()) return;
    // Asked after the silent checks on the task itself, so the "Not yet" notice cannot appear for
    // a task that has nothing to add.
    if (!folder_rule_allows(work, host) || !can_start_job(work, id)) return;
    work.in_flight.insert(id);
    work.folder_busy.insert(id);
    host.start_thread([post = host.post, project = *work.project, branch = task->branch, base = task->base, id] {
        WorkReport report = make_report(WorkReport::Kind::AddToProject, id, project);
        if (auto merged = git::merge_task_branch(project, branch, base)) report.merge_commit = *merged;
        else report.error = merged.error();
        post(std::move(report));
    });
}

// Unlike adding and rewinding, this neither asks the folder rule nor marks the folder busy: it
// works from the task's branch.
void create_pull_request(Work& work, const WorkHost& host, std::uint32_t id) {
    Task* task = done_with_work(work, id);
    if (!task || !task->pr.empty() || !can_start_job(work, id)) return;
    work.in_flight.insert(id);
    // A summary of nothing but white space counts as missing, and the prompt takes its place.
    const std::string body = trim_text(task->summary).empty() ? task->prompt : task->summary;
    host.start_thread([post = host.post, project = *work.project, branch = task->branch, base = task->base,
                       title = task->title, body, id] {
        WorkReport report = make_report(WorkReport::Kind::PullRequest, id, project);
        if (auto address = git::open_pull_request(project, branch, base, title, body)) report.address = *address;
        else report.error = address.error();
        post(std::move(report));
    });
}

void rewind_task(Work& work, const WorkHost& host, std::uint32_t id) {
    Task* task = done_with_work(work, id);
    if (!task || !folder_rule_allows(work, host) || !can_start_job(work, id)) return;
    work.in_flight.insert(id);
    work.folder_busy.insert(id);
    // Everything is copied, so the job needs no pointer into the store. `merge` is empty for a
    // task that was never merged, and the pull request is named by its branch, not by the address
    // kept in the task.
    git::RewindInput input{*work.project, task->branch, task->base, task->merge,
                           task->pr.empty() ? std::nullopt : std::optional<std::string>(task->branch), task->changes};
    host.start_thread([post = host.post, input, id] {
        WorkReport report = make_report(WorkReport::Kind::Rewind, id, input.project);
        if (auto outcome = git::rewind_task_work(input)) {
            report.reverted = outcome->reverted;
            report.pr_closed = outcome->pr_closed;
        } else {
            report.error = outcome.error();
        }
        post(std::move(report));
    });
}

// Where the reports of all four jobs above end up. A successful approval leaves early because
// approved() does its own clean-up, pumping and saving; the rest falls through to the switch.
void apply_review_report(Work& work, const WorkHost& host, const WorkReport& report) {
    const std::uint32_t id = report.task_id;
    work.folder_busy.erase(id);
    if (report.kind == WorkReport::Kind::Approval && !report.error) {
        approved(work, host, id, report.changes, report.outcome, report.outcome_text, report.merge_commit);
        return;
    }
    // Every other report ends the task's job; a failed one may be tried again.
    work.in_flight.erase(id);
    // Can be null when the task was removed while its job ran, so the success cases below test it
    // before use.
    Task* task = work.store.find(id);
    if (report.kind == WorkReport::Kind::Approval && report.identity_missing) {
        // Not a failure to show: the sheet asks for the two, then approves.
        work.needs_identity[id] = report.identity;
        work.identity_sheet = id;
        if (task) log_task(host, *task, "its approval waits for your name and e-mail address for git");
        if (host.repaint) host.repaint();
        pump_tasks(work, host);
        return;
    }
    switch (report.kind) {
    case WorkReport::Kind::Approval:
        // The error is certainly set here, since an approval without one has returned above.
        push_notice(host, NoticeKind::Error, "The task could not be committed", *report.error);
        // Its work may have been committed before the step that failed.
        refresh_review_changes(work, host, id, false);
        break;
    case WorkReport::Kind::AddToProject:
        if (report.error) {
            push_notice(host, NoticeKind::Error, "It was not added to your project", *report.error);
        } else if (task) {
            push_notice(host, NoticeKind::Finished, "Added to your project",
                        task->title + " is in your project now. See it in the App Manager card.");
            added_to_project(work, host, id, report.merge_commit);
        }
        break;
    case WorkReport::Kind::PullRequest:
        if (report.error) {
            push_notice(host, NoticeKind::Error, "The pull request was not created", *report.error);
        } else if (task) {
            task->pr = report.address;
            push_notice(host, NoticeKind::Finished, "Pull request created", report.address);
            if (host.refresh_git) host.refresh_git();
            save_tasks(work, host);
        }
        break;
    case WorkReport::Kind::Rewind:
        if (report.error) push_notice(host, NoticeKind::Error, "It was not rewound", *report.error);
        else if (task) rewound(work, host, *task, report.reverted, report.pr_closed);
        break;
    default:
        break;
    }
    // Reached after failures too: this task's marks are off by now, so work that was waiting for
    // them gets another look.
    pump_tasks(work, host);
}

}  // namespace tasks
