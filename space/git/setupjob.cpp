/*
 * Plans a project set-up, runs it on a detached thread and folds the thread's reports back into
 * SetupJobs. start_project_setup cancels the previous run, takes a new id and starts the thread;
 * its answers carry that id through the host's post to apply_setup_answer, which ignores every
 * other id. The shared atomic flag carries the request to stop in the other direction.
 */
#include "space/git/setupjob.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/overloaded.h"
#include "core/path.h"
#include "core/utf8.h"
#include "plat/detached.h"
#include "plat/threadname.h"

namespace git {

namespace fs = std::filesystem;

std::string project_name_from_path(std::string_view path) {
    fs::path folder = core::path_from_utf8(path);
    // "work/shop/" has an empty last name, so the parent "work/shop" is used and gives "shop". The
    // dot names need their own test because has_stem is true for them.
    if (!folder.has_stem() || folder.filename() == "." || folder.filename() == "..") {
        // A trailing separator leaves an empty last name: the folder before it counts.
        folder = folder.parent_path();
    }
    // The stem ends before the last dot, so a folder "shop.v2" is named "shop".
    const std::string stem = core::valid_utf8(core::path_to_utf8(folder.stem()));
    if (stem.empty() || stem == "." || stem == ".." || folder == folder.root_path()) return "app";
    return stem;
}

void apply_stack_choice(PlannedSetup& setup, const ComputerCheck& check, bool track_with_git,
                        const InstallRules& rules) {
    // Both lists are replaced, so this can run again after a new check. It knows nothing of
    // existing folders: a caller that needs MakeFolder left out must filter the steps again, as
    // setup_plan does.
    setup.steps = build_setup_steps(setup.plan, check, track_with_git, rules);
    setup.missing = missing_tool_messages(setup.plan, check, rules);
}

bool step_fits_existing_folder(const SetupStep& step) { return step.kind != StepKind::MakeFolder; }

std::optional<PlannedSetup> setup_plan(const SetupRequest& request, const std::optional<ComputerCheck>& check,
                                       const InstallRules& rules) {
    if (!request.stack || !check) return std::nullopt;
    PlannedSetup setup{build_setup_plan(*request.stack, project_name_from_path(request.folder)), {}, {}};
    apply_stack_choice(setup, *check, request.track_with_git, rules);
    if (request.existing_folder)
        std::erase_if(setup.steps, [](const SetupStep& step) { return !step_fits_existing_folder(step); });
    return setup;
}

std::expected<SetupCancel, std::string> start_setup_job(SetupJob job, std::uint64_t id, SetupPost post,
                                                        SetupCommandRunner run_command) {
    // The caller and the thread share ownership, so the flag stays valid whichever lets go of it
    // first.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    try {
        plat::start_detached([job = std::move(job), id, post = std::move(post), run_command = std::move(run_command), cancel] {
            plat::name_this_thread("tessaloo-setup");
            // Progress and the final result use the same id, and each answer fills just one of the
            // two optionals; apply_setup_answer tells them apart by that.
            auto progress = [&](SetupProgress report) { (void)post(SetupAnswer{id, std::move(report), std::nullopt}); };
            SetupResult result = run_setup(job, run_command, cancel, progress);
            (void)post(SetupAnswer{id, std::nullopt, std::move(result)});
        });
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    return cancel;
}

void start_project_setup(SetupJobs& setup, SetupJob job, const SetupHost& host) {
    // Must come before the new flag is stored in setup.cancel, which would otherwise drop the only
    // handle here for stopping the old run.
    cancel_project_setup(setup);
    // Raised before the thread starts: if job 3 was running, its late answers no longer match id
    // 4, even when the new thread fails to start.
    const std::uint64_t id = ++setup.job;
    // Copies the job before it is moved into the thread below.
    SetupShown shown{job, job.first_step, {}, std::nullopt};
    auto started = start_setup_job(std::move(job), id, host.post, host.run_command);
    if (!started) {
        setup.shown.reset();
        host.toast({"Couldn't start the set-up", started.error(), core::ToastLevel::Error});
    } else {
        setup.cancel = std::move(*started);
        setup.shown = std::move(shown);
    }
    host.repaint();
}

void cancel_project_setup(SetupJobs& setup) {
    // Only raises the flag. The handle and the shown set-up stay until the runner's result reaches
    // setup_finished or a new set-up replaces them.
    if (setup.cancel) setup.cancel->store(true);
}

void remove_setup_made(SetupJobs& setup, SetupJob job, const SetupHost& host) {
    // The job was taken by value, so clearing shown cannot destroy it, even when the caller passed
    // shown's own job.
    setup.shown.reset();
    try {
        plat::start_detached([job = std::move(job)] {
            plat::name_this_thread("tessaloo-setup-undo");
            undo_setup(job);
        });
    } catch (const std::system_error& error) {
        host.toast({"Couldn't start the set-up", error.what(), core::ToastLevel::Error});
    }
    host.repaint();
}

namespace {

void setup_finished(SetupJobs& setup, SetupResult result, const SetupHost& host) {
    setup.cancel.reset();
    if (!setup.shown) return;
    std::visit(core::Overloaded{
                   [&](const SetupDone&) {
                       // Copied first, because the reset on the next line destroys the string it
                       // comes from.
                       const std::string folder = setup.shown->job.folder;
                       setup.shown.reset();
                       if (host.is_open_project(folder))
                           host.rescan();
                       else
                           host.open_project(folder);
                   },
                   [&](const SetupFailed& failed) {
                       if (failed.cancelled) {
                           setup.shown.reset();  // the runner removed what it made
                           return;
                       }
                       SetupShown& shown = *setup.shown;
                       shown.step = failed.step;
                       shown.failure = failed.message;
                       // Kept in the shown job so that a later remove_setup_made hands undo_setup
                       // the names recorded by the run.
                       shown.job.names_before = failed.names_before;
                       // The index may lie past the last step: with three steps, a failure at 3
                       // reads "Failed: the set-up".
                       const std::string label =
                           failed.step < shown.job.steps.size() ? shown.job.steps[failed.step].label : "the set-up";
                       host.toast({"Failed: " + label, failed.message, core::ToastLevel::Error});
                   },
               },
               result);
}

}  // namespace

void apply_setup_answer(SetupJobs& setup, SetupAnswer& answer, const SetupHost& host) {
    if (answer.job != setup.job) return;  // a set-up that a newer one replaced
    host.repaint();
    if (answer.result) {
        setup_finished(setup, std::move(*answer.result), host);
        return;
    }
    if (!answer.progress || !setup.shown) return;
    SetupShown& shown = *setup.shown;
    std::visit(core::Overloaded{
                   [&](const StepStarted& started) { shown.step = started.index; },
                   [&](SetupLogLine& line) {
                       // At 4000 lines the oldest makes room first, so the log never grows past
                       // the limit.
                       if (shown.log.size() >= kSetupLogLimit) shown.log.erase(shown.log.begin());
                       shown.log.push_back(std::move(line));
                   },
               },
               *answer.progress);
}

}  // namespace git
