#pragma once
// What the user asks of the API bench (send, save, add a check, run the
// checks and flows, cancel, open a route's source) applied on the UI
// thread: the bench's lists change, their files are written, and a run is
// recorded and handed to its thread. Also what the run's messages do when
// they come back, and the run that starts by itself when the API starts.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/toast.h"
#include "space/checks/apiservice.h"
#include "space/checks/helpers.h"
#include "space/checks/runthread.h"

namespace checks {

struct ChecksState;

// The request the editor holds; the method is an index of kMethods.
struct RequestEditor {
    std::size_t method = 0;
    std::string url{}, headers{}, body{};
};

Request request_from_editor(const RequestEditor& editor);
std::vector<Request> check_requests(const BenchChecks& checks);

// The one run the bench may have.
struct BenchRun {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> service{};  // the API's service
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<std::atomic<std::uint16_t>> port;
    std::vector<std::string> check_keys{};  // a batch's checks, "METHOD url"
    std::optional<std::size_t> running_check{};
    std::optional<std::pair<std::string, std::size_t>> flow{};  // its name and the steps done
    bool single = false;
    bool needs_api = false;
    bool automatic = false;  // started when the API started, not by the user
    bool waiting = false;    // for the API to answer
    std::vector<StepResult> live{};  // the running flow's step results so far
    std::uint64_t progress = 0;      // grows with every message of the run
};

// What the run's status line reads of it.
RunStatus run_status(const BenchRun& run);

struct SendRequest {};
struct CancelRun {};
struct SetOnReady {
    bool on = false;
};
struct SaveRequest {};
struct RemoveRequest {
    std::size_t index = 0;
};
struct AddCheck {};
struct RunFlow {
    std::string name;
};
struct RunAll {};
struct RunFlowUpTo {
    std::size_t step = 0;
    std::string name;
};
struct SaveFlows {};
struct OpenSource {
    std::string path;  // relative to the project
    std::uint64_t line = 0;
};
struct RemoveFlow {
    std::size_t index = 0;
};
struct OpenBench {};
struct CloseBench {};
using BenchEvent = std::variant<SendRequest, CancelRun, SetOnReady, SaveRequest, RemoveRequest, AddCheck, RunFlow,
                                RunAll, RunFlowUpTo, SaveFlows, OpenSource, RemoveFlow, OpenBench, CloseBench>;

// What the bench needs of the rest of the window.
struct BenchHost {
    std::string project;  // empty while no project is open
    std::vector<ServiceView> services{};
    std::vector<scan::Route> routes{};
    const scan::ScanResult* scan = nullptr;
    std::function<void(const core::Toast&)> toast;
    // Starts the service as its Start does; true when it runs afterwards.
    std::function<bool(std::uint64_t id)> start_service;
    // Starts the project's own database servers that are stopped.
    std::function<void()> start_databases;
    // Starts the run's thread, whose messages come back as run `id`'s.
    std::function<void(RunInputs inputs, std::uint64_t id)> start_thread;
    // Opens a file inside the project at a line.
    std::function<std::optional<core::Toast>(const std::string& path, std::uint64_t line)> open_file;
    std::function<void()> repaint;
};

void apply_bench_event(ChecksState& state, const BenchEvent& event, const BenchHost& host);

// Decides whether the run may start, starts the API's service when the user
// asked and it is stopped, records the run and starts its thread.
void start_bench_run(ChecksState& state, RunRequest request, bool by_user, const BenchHost& host);

// After the service `id` was started: with on-ready on, no run recorded and
// the service the API's, runs the checks and flows that stay on this
// machine; the rest wait for the user.
void run_on_ready(ChecksState& state, std::uint64_t id, const BenchHost& host);

// After a scan's routes came (or a project opened with them): the checks
// made from routes follow them; checks.json is written when they changed.
void add_made_checks(ChecksState& state, const BenchHost& host);

// The host a request goes to ("localhost" for a path of the API), as
// written; none when the address does not say (a placeholder in it).
std::optional<std::string> request_host(std::string_view url);
// "Runs only when you start it: it sends to {host}" for a request that
// leaves this machine (or whose host is not known before it runs).
std::optional<std::string> held_from_automatic_run(std::string_view url);

// A run's message, applied when it is the recorded run's of the open project.
void apply_run_message(ChecksState& state, std::uint64_t run, RunMessage message, const BenchHost& host);

// The API's service changed: its port goes to the run waiting for it; its
// end fails that run.
void api_service_changed(ChecksState& state, std::uint64_t id, bool running, std::optional<std::uint16_t> port,
                         const BenchHost& host);

// The path of a project file when it lies inside the project (links and
// ".." followed), or the notice to show instead.
std::expected<std::string, core::Toast> source_in_project(std::string_view project, std::string_view relative);

}  // namespace checks
