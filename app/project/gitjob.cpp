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
    ProjectResults& results = app.project.results;
    if (!app.project.open || results.git_busy || !app.wake.channel) return;
    results.git_busy = true;
    std::optional<git::GitStatus> last;
    if (results.git_status)
        if (const auto* status = std::get_if<git::GitStatus>(&*results.git_status)) last = *status;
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
    results.git_busy = false;
    app.project.toasts.push_back({"The Git job did not start", "The system could not start a thread for it.", 4});
    app.project.needs_redraw = true;
}

}  // namespace app
