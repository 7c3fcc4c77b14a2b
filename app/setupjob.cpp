#include "app/setupjob.h"

#include <system_error>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/recent.h"
#include "app/startpage.h"
#include "app/wake.h"
#include "core/overloaded.h"
#include "plat/threadname.h"

namespace app {

std::optional<git::SetupPlan> setup_plan(const SetupRequest& request) {
    if (!request.stack) return std::nullopt;
    return git::build_setup_plan(*request.stack, project_name_from_path(request.folder));
}

std::expected<git::SetupCancel, std::string> start_setup_job(git::SetupJob job, std::uint64_t id, WakeHandle wake) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([job = std::move(job), id, wake = std::move(wake), cancel] {
            plat::name_this_thread("tessaloo-setup");
            auto progress = [&](git::SetupProgress report) {
                (void)wake_app(wake, SetupAnswer{id, std::move(report), std::nullopt});
            };
            git::SetupResult result = git::run_setup(job, git::run_setup_command, cancel, progress);
            (void)wake_app(wake, SetupAnswer{id, std::nullopt, std::move(result)});
        }).detach();
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    return cancel;
}

void start_project_setup(App& app, git::SetupJob job) {
    cancel_project_setup(app);
    SetupJobs& setup = app.start.setup;
    const std::uint64_t id = ++setup.job;
    SetupShown shown{job, job.first_step, {}, std::nullopt};
    auto started = start_setup_job(std::move(job), id, app.wake);
    if (!started) {
        setup.shown.reset();
        app.project.toasts.push_back({"Couldn't start the set-up", started.error(), 4});
    } else {
        setup.cancel = std::move(*started);
        setup.shown = std::move(shown);
    }
    app.needs_frame = true;
}

void cancel_project_setup(App& app) {
    if (app.start.setup.cancel) app.start.setup.cancel->store(true);
}

void undo_project_setup(App& app) {
    SetupJobs& setup = app.start.setup;
    if (setup.cancel || !setup.shown) return;  // a running set-up undoes itself when cancelled
    git::SetupJob job = std::move(setup.shown->job);
    setup.shown.reset();
    try {
        std::thread([job = std::move(job)] {
            plat::name_this_thread("tessaloo-setup-undo");
            git::undo_setup(job);
        }).detach();
    } catch (const std::system_error& error) {
        app.project.toasts.push_back({"Couldn't remove what the set-up made", error.what(), 4});
    }
    app.needs_frame = true;
}

namespace {

void setup_finished(App& app, git::SetupResult result) {
    SetupJobs& setup = app.start.setup;
    setup.cancel.reset();
    if (!setup.shown) return;
    std::visit(core::Overloaded{
                   [&](const git::SetupDone&) {
                       const std::string folder = setup.shown->job.folder;
                       setup.shown.reset();
                       if (app.project.open && same_path(app.project.open->folder, folder))
                           app.pending_scan.rescan = true;  // the open project now runs other things
                       else
                           open_start_project(app, folder);
                   },
                   [&](const git::SetupFailed& failed) {
                       if (failed.cancelled) {
                           setup.shown.reset();  // the runner removed what it made
                           return;
                       }
                       SetupShown& shown = *setup.shown;
                       shown.step = failed.step;
                       shown.failure = failed.message;
                       const std::string label =
                           failed.step < shown.job.steps.size() ? shown.job.steps[failed.step].label : "the set-up";
                       app.project.toasts.push_back({"Failed: " + label, failed.message, 4});
                   },
               },
               result);
}

}  // namespace

void apply_setup_answer(App& app, SetupAnswer& answer) {
    SetupJobs& setup = app.start.setup;
    if (answer.job != setup.job) return;  // a set-up that a newer one replaced
    app.needs_frame = true;
    if (answer.result) {
        setup_finished(app, std::move(*answer.result));
        return;
    }
    if (!answer.progress || !setup.shown) return;
    SetupShown& shown = *setup.shown;
    std::visit(core::Overloaded{
                   [&](const git::StepStarted& started) { shown.step = started.index; },
                   [&](git::SetupLogLine& line) {
                       if (shown.log.size() >= kSetupLogLimit) shown.log.erase(shown.log.begin());
                       shown.log.push_back(std::move(line));
                   },
               },
               *answer.progress);
}

}  // namespace app
