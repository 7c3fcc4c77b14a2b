/*
 * Carries one bench run from its inputs to a stream of messages. Unless a single request names a
 * whole address, the run first polls the shared port until localhost takes a connection; then it
 * reads the port once more and branches on which kind of request it holds. The port and the stop
 * flag are atomics shared with another thread, and they are the only inputs read again while the
 * run goes on. Clock, sleep, network and flow runner are reached through the world's functions,
 * which the last part binds to the real ones.
 */
#include "space/checks/runthread.h"

#include <thread>

#include "space/checks/language.h"

namespace checks {

namespace {

std::uint16_t read_port(const RunInputs& inputs) { return inputs.port->load(); }
bool stopped(const RunInputs& inputs) { return inputs.stop->load(); }

std::string url_key(const Request& request) { return request.method + " " + request.url; }

// Waits until the API takes a connection; false when the run is to end (a
// stop, or the window ran out and was reported). A new port restarts the
// window: the API only just said where it listens.
bool wait_for_api(const RunInputs& inputs, const RunWorld& world, const std::function<void(RunMessage)>& report) {
    // The window is measured on the world's clock and belongs to the port last seen. If the port
    // changes from 0 to 8000 after 50 s, the 60 s start again from there.
    auto window = world.now();
    std::uint16_t last = read_port(inputs);
    for (;;) {
        if (stopped(inputs)) return false;
        const std::uint16_t port = read_port(inputs);
        if (port != last) {
            window = world.now();
            last = port;
        }
        // Port 0 means not known yet, so it is never dialled. The connection is tried before the
        // time limit is checked, so a known port gets at least one attempt in each window.
        if (port != 0 && world.connect(port, kApiConnectLimit)) {
            // The connect may have blocked for its whole limit, so a stop that arrived meanwhile
            // is honoured before readiness is reported.
            if (stopped(inputs)) return false;
            report(ApiReady{});
            return true;
        }
        if (world.now() - window >= kApiWaitLimit) {
            report(StartFailed{api_silent_text(port)});
            return false;
        }
        world.sleep(kApiPollPause);
    }
}

std::expected<Response, std::string> send_one(const Request& request, bool relative_ok, std::uint16_t port,
                                              const RunWorld& world, std::chrono::milliseconds budget) {
    // An address that does not resolve comes back as the same kind of error text as a failed send,
    // so callers handle both in one branch and nothing is sent.
    auto target = resolve_url(request.url, relative_ok, port);
    if (!target) return std::unexpected(target.error());
    return world.send(*target, request, budget);
}

FlowSetting flow_setting(const RunInputs& inputs, bool relative_ok, std::uint16_t port, const RunWorld& world) {
    FlowSetting setting;
    setting.relative_ok = relative_ok;
    setting.port = port;
    setting.project = inputs.project;
    setting.env_file = inputs.env_file;
    setting.unix_now = world.unix_now;
    return setting;
}

StepProgress step_done_callback(const std::string& flow, const std::function<void(RunMessage)>& report) {
    // Both captures are references: the flow's name and the report function must outlive the
    // callback. The callers here use it only for the length of one run_flow call, with names that
    // live in the inputs.
    return [&flow, &report](std::size_t index, const StepResult& result) { report(StepDone{flow, index, result}); };
}

}  // namespace

bool is_absolute_run(const RunRequest& request) {
    // Only a single request can skip the wait. A batch or a flow waits even if its addresses are
    // all whole ones. The prefix test is case-sensitive.
    const auto* single = std::get_if<SingleRun>(&request);
    if (!single) return false;
    const std::string& url = single->request.url;
    return (url.starts_with("http://") && url.size() > 6) || (url.starts_with("https://") && url.size() > 7);
}

std::string api_silent_text(std::uint16_t port) {
    if (port == 0)
        return "The API didn't say its port within 60 s. Check its log: it may have stopped, or set the port in its "
               "command.";
    return "Port " + std::to_string(port) +
           " didn't answer within 60 s. Check the API's log: it may still be building, or listen on another port.";
}

void bench_run_thread(const RunInputs& inputs, const RunWorld& world,
                      const std::function<void(RunMessage)>& report) {
    if (!is_absolute_run(inputs.request) && !wait_for_api(inputs, world, report)) return;
    // One port serves the whole run, so a later change does not split a batch between two servers.
    // It can still be 0 for a whole address, which did not wait; relative addresses are then not
    // allowed.
    const std::uint16_t port = read_port(inputs);
    const bool relative_ok = port != 0;

    if (const auto* single = std::get_if<SingleRun>(&inputs.request)) {
        // The stop flag is not looked at again here, so an answer that arrives after a stop is
        // still reported.
        report(RequestDone{send_one(single->request, relative_ok, port, world, kSingleBudget)});
        return;
    }
    if (const auto* batch = std::get_if<BatchRun>(&inputs.request)) {
        for (const Request& check : batch->checks) {
            if (stopped(inputs)) return;
            // A failed check does not end the batch: its error becomes the reason, its status
            // stays 0, and the loop goes on to the next one.
            auto answer = send_one(check, relative_ok, port, world, kCheckBudget);
            CheckDone done{url_key(check)};
            done.at = world.unix_now();
            if (answer) {
                done.reason = answer->reason;
                done.head = body_head(answer->body);
                done.ms = answer->ms;
                done.status = answer->status;
            } else {
                done.reason = answer.error();
            }
            report(std::move(done));
        }
        for (const auto& [name, steps] : batch->flows) {
            FlowOutcome outcome = world.run_flow(steps, flow_setting(inputs, relative_ok, port, world), *inputs.stop,
                                                 step_done_callback(name, report));
            // run_flow was given the stop flag and may have returned early, so the outcome of a
            // stopped flow is dropped rather than reported as finished. Steps already reported
            // stay reported.
            if (stopped(inputs)) return;
            report(FlowDone{name, std::move(outcome.run)});
        }
        // Sent only once the batch has gone through without a stop, whether or not its checks
        // passed.
        report(RunDone{});
        return;
    }
    // The other two alternatives have returned above, so this get cannot throw.
    const auto& upto = std::get<FlowUpToStep>(inputs.request);
    FlowOutcome outcome = world.run_flow(upto.steps, flow_setting(inputs, relative_ok, port, world), *inputs.stop,
                                         step_done_callback(upto.flow, report));
    if (stopped(inputs)) return;
    report(FlowRunDone{upto.flow, std::move(outcome)});
}

RunWorld real_run_world() {
    RunWorld world;
    world.now = [] { return std::chrono::steady_clock::now(); };
    world.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    world.connect = [](std::uint16_t port, std::chrono::milliseconds limit) {
        return connect_with_time_limit("localhost", port, limit).has_value();
    };
    world.send = [](const Target& target, const Request& request, std::chrono::milliseconds budget) {
        return send_http(target.host, target.port, target.path, request, budget);
    };
    world.run_flow = [](const std::vector<FlowStep>& steps, const FlowSetting& setting, const std::atomic<bool>& stop,
                        const StepProgress& progress) { return run_flow(steps, setting, stop, progress); };
    world.unix_now = [] {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
        // A clock set before 1970 gives 0; a plain cast would wrap a negative count to a huge
        // number.
        return seconds < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(seconds);
    };
    return world;
}

std::string run_status_text(const RunStatus& status) {
    // The order of the tests decides which text wins: while waiting, a flow or check already set
    // is not shown. Step indexes count from 0, so index 2 reads as step 3.
    if (!status.waiting && status.flow)
        return "Running " + status.flow->first + ", step " + std::to_string(status.flow->second + 1) + "\u2026";
    if (status.waiting && status.port != 0) return "Waiting for the API on port " + std::to_string(status.port) + "\u2026";
    if (status.waiting) return "Starting the API, waiting for its port\u2026";
    if (status.check) return "Running " + *status.check + "\u2026";
    if (status.single) return "Sending\u2026";
    return "Running the checks\u2026";
}

}  // namespace checks
