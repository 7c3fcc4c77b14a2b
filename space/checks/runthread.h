#pragma once
// The thread of one bench run: it waits until the API answers on its port
// (unless the request goes to a whole http:// address), then sends one
// request, a batch of checks and flows, or a flow up to a step, and reports
// each result as it comes. It never touches the bench; the clock, the
// sleeps and the network come from a world a test can fake.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "space/checks/files.h"
#include "space/checks/http.h"
#include "space/checks/runner.h"

namespace checks {

struct SingleRun {
    Request request;
};
struct BatchRun {
    std::vector<Request> checks;
    std::vector<std::pair<std::string, std::vector<FlowStep>>> flows;  // (name, steps)
};
struct FlowUpToStep {
    std::string flow;
    std::vector<FlowStep> steps;  // its first steps
};
using RunRequest = std::variant<SingleRun, BatchRun, FlowUpToStep>;

// A single request to an http:// or https:// address: it does not wait.
bool is_absolute_run(const RunRequest& request);

struct ApiReady {
    friend bool operator==(const ApiReady&, const ApiReady&) = default;
};
struct CheckDone {
    std::string key;  // "METHOD url" as stored
    std::string reason{};
    std::string head{};
    std::uint64_t at = 0;
    std::uint32_t ms = 0;
    std::uint16_t status = 0;  // 0: no answer
    friend bool operator==(const CheckDone&, const CheckDone&) = default;
};
struct RequestDone {
    std::expected<Response, std::string> result;
};
struct StartFailed {
    std::string message;
    friend bool operator==(const StartFailed&, const StartFailed&) = default;
};
struct StepDone {
    std::string flow;
    std::size_t index = 0;
    StepResult result{};
    friend bool operator==(const StepDone&, const StepDone&) = default;
};
struct FlowDone {
    std::string flow;
    FlowRun run;
};
struct FlowRunDone {
    std::string flow;
    FlowOutcome outcome;
};
struct RunDone {
    friend bool operator==(const RunDone&, const RunDone&) = default;
};
using RunMessage = std::variant<ApiReady, CheckDone, RequestDone, StartFailed, StepDone, FlowDone, FlowRunDone, RunDone>;

inline constexpr std::chrono::seconds kApiWaitLimit{60};
inline constexpr std::chrono::milliseconds kApiPollPause{500};
inline constexpr std::chrono::milliseconds kApiConnectLimit{300};
inline constexpr std::chrono::seconds kSingleBudget{30};

// What the run thread needs of the world.
struct RunWorld {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // True when localhost took a connection at the port within the limit.
    std::function<bool(std::uint16_t port, std::chrono::milliseconds limit)> connect;
    std::function<std::expected<Response, std::string>(const Target&, const Request&, std::chrono::milliseconds)> send;
    std::function<FlowOutcome(const std::vector<FlowStep>&, const FlowSetting&, const std::atomic<bool>&,
                              const StepProgress&)>
        run_flow;
    std::function<std::uint64_t()> unix_now;
};

// The steady clock, real sleeps, the checks' own HTTP client and flow runner.
RunWorld real_run_world();

struct RunInputs {
    RunRequest request;
    std::string project;
    std::string env_file = std::string(kDefaultEnvFile);
    // The API's port, 0 while unknown; the UI thread writes it.
    std::shared_ptr<std::atomic<std::uint16_t>> port = std::make_shared<std::atomic<std::uint16_t>>(0);
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// Thread body: every message goes to `report`, in order. A stop seen while
// waiting, between checks or after a flow ends it with no further message.
void bench_run_thread(const RunInputs& inputs, const RunWorld& world,
                      const std::function<void(RunMessage)>& report);

// "Port 8000 didn't answer within 60 s. …", or the text for a port never said.
std::string api_silent_text(std::uint16_t port);

// What a run shows while it is active.
struct RunStatus {
    bool waiting = false;  // for the API to answer
    std::uint16_t port = 0;
    std::optional<std::pair<std::string, std::size_t>> flow{};  // its name and the running step's index
    std::optional<std::string> check{};                          // "METHOD url"
    bool single = false;
};
std::string run_status_text(const RunStatus& status);

}  // namespace checks
