#pragma once
// Runs one flow's steps in order on the bench's run thread: each step's
// placeholders filled, its request sent, its answer checked and its values
// taken for the steps after it, cookies carried per host and port; the
// first failing step ends the run. Also the flows' summary line, the cut
// of shown values and the name of a new flow.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/checks/files.h"
#include "space/checks/http.h"

namespace checks {

struct FlowSetting {
    bool relative_ok = false;  // the API's port is known: paths go to localhost at `port`
    std::uint16_t port = 0;
    std::string project;                                // the project folder
    std::string env_file = std::string(kDefaultEnvFile);  // the chosen env file's name
    std::chrono::milliseconds step_budget = kStepBudget;
    // Seconds since 1970 now; the system clock when not given.
    std::function<std::uint64_t()> unix_now{};
};

// Called on the run thread after each step with its index and result.
using StepProgress = std::function<void(std::size_t, const StepResult&)>;

struct FlowOutcome {
    FlowRun run;
    // The last step's answer, or its failure when it got none; nothing when
    // no step ran.
    std::optional<std::variant<Response, std::string>> last{};
};

// The stop flag is read before each step: a step that is sending finishes.
FlowOutcome run_flow(const std::vector<FlowStep>& steps, const FlowSetting& setting, const std::atomic<bool>& stop,
                     const StepProgress& progress = {});

// "{} of {} passing", then " · {} not run" when some flow never ran.
std::string flows_summary(const std::vector<Flow>& flows);
// A text past 80 characters: its first 80 and "…".
std::string clip_text(std::string_view text);
// "Flow {n}" with the smallest n from 1 no flow is named.
std::string next_flow_name(const std::vector<Flow>& flows);

}  // namespace checks
