#include "app/project/gitjob.h"

#include "app/app.h"
#include "core/workspace.h"
#include "plat/clock.h"
#include "space/agents/handback.h"
#include "space/git/actions.h"

namespace app {

namespace {

git::GitOperation operation_of(git::GitPanelAction action) {
    switch (action) {
    case git::GitPanelAction::PublishPublic: return git::GitOperation::Publish;
    case git::GitPanelAction::PublishPrivate: return git::GitOperation::PublishPrivate;
    case git::GitPanelAction::ReadAgain: return git::GitOperation::StatusRead;
    case git::GitPanelAction::CreateRepository: return git::GitOperation::CreateRepository;
    case git::GitPanelAction::Pull: return git::GitOperation::Pull;
    case git::GitPanelAction::Push: return git::GitOperation::Push;
    case git::GitPanelAction::Fetch: return git::GitOperation::Fetch;
    }
    return git::GitOperation::StatusRead;
}

}  // namespace

void refresh_git(App& app, git::GitPanelAction action) {
    git::GitState& git = app.git;
    if (!app.project.open || git.busy || !app.wake.channel) return;
    git.busy = true;
    std::optional<git::GitStatus> last;
    if (git.status)
        if (const auto* status = std::get_if<git::GitStatus>(&*git.status)) last = *status;
    const bool started = agents::try_start_job_thread([wake = app.wake, folder = app.project.open->folder, action,
                              last = std::move(last)] {
        git::GitDone done;
        done.project = folder;
        done.operation = operation_of(action);
        done.outcome = git::run_git_action(folder, action, last);
        done.status = git::read_git_status(folder);
        const std::uint64_t now = core::unix_now();
        done.history = git::read_change_history(folder, done.status, plat::local_utc_offset(now),
                                                static_cast<std::int64_t>(now));
        wake_app(wake, std::move(done));
    });
    if (started) return;
    git.busy = false;
    app.project.toasts.push_back({"The Git job did not start", "The system could not start a thread for it.", 4});
    app.project.needs_redraw = true;
}

}  // namespace app
