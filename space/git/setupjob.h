#pragma once
// A new project's set-up as the App runs it: the plan made from a set-up
// request, the thread "tessaloo-setup" that runs the steps and reports each
// step and log line and then its result, the undo thread, and what those
// reports change on the UI thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/toast.h"
#include "space/git/helprun.h"
#include "space/git/setup.h"
#include "space/git/setupsteps.h"

namespace git {

// What the set-up wizard asks for: the project folder, once the user chose
// a stack its answers, and its two switches.
struct SetupRequest {
    std::string folder;
    std::optional<SetupAnswers> stack;  // none: no stack was chosen
    bool track_with_git = true;         // making the folder also makes its git repository
    bool existing_folder = false;       // the folder is there already: no step makes it
};

// The set-up wizard's default project name: the folder's own name, or "app"
// when the path has none (a bare drive or root).
std::string project_name_from_path(std::string_view path);

// A chosen stack's plan, the steps that carry it out on this computer, and
// what the user must install first where the steps install nothing.
struct PlannedSetup {
    SetupPlan plan;
    std::vector<SetupStep> steps;
    std::vector<std::string> missing;  // "Install & create" stays off while there is one
};

// Fits the planned set-up to what the computer check found: its steps (the
// folder's step with its git repository when asked) and what is missing.
void apply_stack_choice(PlannedSetup& setup, const ComputerCheck& check, bool track_with_git,
                        const InstallRules& rules);

// The step flag: whether the step belongs in a folder that exists already
// (every step but making the folder).
bool step_fits_existing_folder(const SetupStep& step);

// The plan for the request's stack, named after its folder, with its steps;
// none without a stack or before the computer check has reported.
std::optional<PlannedSetup> setup_plan(const SetupRequest& request, const std::optional<ComputerCheck>& check,
                                       const InstallRules& rules);

// A set-up job's progress (a step began, a log line) or its result.
struct SetupAnswer {
    std::uint64_t job = 0;
    std::optional<SetupProgress> progress;
    std::optional<SetupResult> result;
};

// Hands a report from the set-up thread to the UI thread; true when the App
// is gone.
using SetupPost = std::function<bool(SetupAnswer)>;

// Starts the thread "tessaloo-setup" for the job; its reports come back
// through `post` as answers of job `id`. The error says why the thread could
// not start.
std::expected<SetupCancel, std::string> start_setup_job(SetupJob job, std::uint64_t id, SetupPost post,
                                                        SetupCommandRunner run_command);

// The set-up being run or the last one that failed, as the views show it.
struct SetupShown {
    SetupJob job;
    std::size_t step = 0;  // the current step
    std::vector<SetupLogLine> log;  // the newest kLogLimit lines
    std::optional<std::string> failure;  // the failed step's message
};
inline constexpr std::size_t kSetupLogLimit = 4000;

// The last Help decide answer, or why there is none, waiting for the
// wizard, which applies it (apply_help_decide_result, help_decide_failed).
using HelpDecideOutcome = std::expected<std::string, std::string>;

struct SetupJobs {
    SetupCancel cancel;     // the running set-up's, none when none runs
    std::uint64_t job = 0;  // the id of the newest set-up
    std::optional<SetupShown> shown;
    HelpDecideJobs help;    // the running Help decide
    std::optional<HelpDecideOutcome> help_outcome;
    std::optional<ComputerCheck> computer_check;  // the newest, waiting for the wizard
};

// What the set-up needs of the App.
struct SetupHost {
    SetupPost post;
    SetupCommandRunner run_command;  // runs each command of the steps
    std::function<void(core::Toast)> toast;
    std::function<void()> repaint;
    // Whether the open project is the one in `folder`.
    std::function<bool(std::string_view folder)> is_open_project;
    std::function<void()> rescan;  // the open project runs other things now
    // Opens a finished set-up's folder as the project, the way the start page does.
    std::function<void(std::string folder)> open_project;
};

// Starts the set-up, stopping one still running; a thread that cannot start
// leaves nothing running and says so in a toast.
void start_project_setup(SetupJobs& setup, SetupJob job, const SetupHost& host);
// Stops the running set-up; its runner undoes what it made.
void cancel_project_setup(SetupJobs& setup);
// Removes what a failed set-up made (the job the wizard hands back), on the
// thread "tessaloo-setup-undo".
void remove_setup_made(SetupJobs& setup, SetupJob job, const SetupHost& host);

// Applies one report of the set-up thread; one of a replaced set-up is
// dropped.
void apply_setup_answer(SetupJobs& setup, SetupAnswer& answer, const SetupHost& host);

}  // namespace git
