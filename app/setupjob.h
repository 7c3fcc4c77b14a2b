#pragma once
// A new project's set-up as the App runs it: the plan made from a set-up
// request, the thread "tessaloo-setup" that runs the steps and reports each
// step and log line and then its result as SetupAnswer events, the undo
// thread, and what those events change on the UI thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/git/setup.h"

namespace app {

struct App;
struct WakeHandle;
struct SetupAnswer;

// What the set-up wizard asks for: the project folder and, once the user
// chose a stack, its answers.
struct SetupRequest {
    std::string folder;
    std::optional<git::SetupAnswers> stack;  // none: no stack was chosen
};

// The plan for the request's stack, named after its folder; none without a
// stack.
std::optional<git::SetupPlan> setup_plan(const SetupRequest& request);

// Starts the thread "tessaloo-setup" for the job; its reports come back as
// SetupAnswer events of job `id`. The error says why the thread could not
// start.
std::expected<git::SetupCancel, std::string> start_setup_job(git::SetupJob job, std::uint64_t id, WakeHandle wake);

// The set-up being run or the last one that failed, as the views show it.
struct SetupShown {
    git::SetupJob job;
    std::size_t step = 0;  // the current step
    std::vector<git::SetupLogLine> log;  // the newest kLogLimit lines
    std::optional<std::string> failure;  // the failed step's message
};
inline constexpr std::size_t kSetupLogLimit = 4000;

struct SetupJobs {
    git::SetupCancel cancel;  // the running set-up's, none when none runs
    std::uint64_t job = 0;    // the id of the newest set-up
    std::optional<SetupShown> shown;
};

// Starts the set-up, stopping one still running; a thread that cannot start
// leaves nothing running and says so in a toast.
void start_project_setup(App& app, git::SetupJob job);
// Stops the running set-up; its runner undoes what it made.
void cancel_project_setup(App& app);
// Removes what a failed set-up made, on the thread "tessaloo-setup-undo".
void undo_project_setup(App& app);

// Applies one SetupAnswer event.
void apply_setup_answer(App& app, SetupAnswer& answer);

}  // namespace app
