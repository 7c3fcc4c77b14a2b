/*
 * Runs one Git panel action on a background thread and sends back its outcome with a fresh status
 * and history. GitState belongs to the calling thread: the job gets copies of what it needs and
 * answers only through host.send. The busy flag is what keeps a second job from starting.
 */
#include "space/git/gitjob.h"

#include <utility>

#include "core/workspace.h"
#include "plat/clock.h"
#include "space/git/actions.h"

namespace git {

namespace {

GitOperation operation_of(GitPanelAction action) {
    switch (action) {
    case GitPanelAction::PublishPublic: return GitOperation::Publish;
    case GitPanelAction::PublishPrivate: return GitOperation::PublishPrivate;
    case GitPanelAction::ReadAgain: return GitOperation::StatusRead;
    case GitPanelAction::CreateRepository: return GitOperation::CreateRepository;
    case GitPanelAction::Pull: return GitOperation::Pull;
    case GitPanelAction::Push: return GitOperation::Push;
    case GitPanelAction::Fetch: return GitOperation::Fetch;
    case GitPanelAction::Commit: return GitOperation::Commit;
    case GitPanelAction::SwitchBranch: return GitOperation::SwitchBranch;
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when an action is added without its operation.
    return GitOperation::StatusRead;
}

}  // namespace

void refresh_git(GitState& git, GitPanelAction action, const GitHost& host) {
    run_git_job(git, RunPanelAction{action, {}}, host);
}

void run_git_job(GitState& git, RunPanelAction request, const GitHost& host) {
    const GitPanelAction action = request.action;
    if (!host.project || git.busy || !host.can_report) return;
    // Set before the thread starts, so the job cannot report before the flag is up. After a
    // successful start it stays set when this function returns; only a failed start clears it
    // here.
    git.busy = true;
    std::optional<GitStatus> last;
    // Copied, so the job does not read git.status while the window's thread may replace it. It
    // stays empty when the last read gave no GitStatus.
    if (git.status)
        if (const auto* status = std::get_if<GitStatus>(&*git.status)) last = *status;
    const bool started = host.try_start_thread([send = host.send, folder = *host.project, action,
                                                text = std::move(request.text), last = std::move(last)] {
        GitDone done;
        done.project = folder;
        done.operation = operation_of(action);
        done.outcome = run_git_action(folder, action, last, text);
        // Read after the action so that it shows the action's effect; the history then builds on
        // this same status. Both are read whatever the outcome was.
        done.status = read_git_status(folder);
        // One reading of the clock serves both the zone offset and the history, so they cannot
        // fall on different sides of a change.
        const std::uint64_t now = core::unix_now();
        done.history = read_change_history(folder, done.status, plat::local_utc_offset(now), static_cast<std::int64_t>(now));
        send(std::move(done));
    });
    if (started) return;
    git.busy = false;
    host.toast({"The Git job did not start", "The system could not start a thread for it.", core::ToastLevel::Error});
}

}  // namespace git
