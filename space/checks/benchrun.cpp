/*
 * Turns the bench view's events into changes of ChecksState, starts runs, and folds in what they
 * report. start_bench_run records a BenchRun in the state and hands its inputs to the host's
 * thread; apply_run_message then takes the messages one by one until one of them ends the run and
 * clears state.bench_run. The run and its thread share two atomics, the stop flag and the API's
 * port, through which a cancel or a newly announced port reaches the thread. Results are written
 * to the bench files as they come in, and failures reach the user as toasts.
 */
#include "space/checks/benchrun.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/overloaded.h"
#include "core/realpath.h"
#include "core/text.h"
#include "space/checks/checksstate.h"
#include "space/checks/env.h"
#include "space/checks/language.h"

namespace checks {

namespace {

std::string key_of(const Request& request) { return request.method + " " + request.url; }

void toast(const BenchHost& host, core::Toast t) {
    if (host.toast) host.toast(t);
}
void repaint(const BenchHost& host) {
    if (host.repaint) host.repaint();
}

void report_save_error(const std::expected<void, std::string>& saved, BenchFile file, const BenchHost& host) {
    if (!saved) toast(host, {not_saved_title(file), saved.error(), core::ToastLevel::Error});
}
// A failed save only raises a toast: the change stays in memory, and the next save of that file
// writes it again with the rest.
void save(const ChecksState& state, BenchFile file, const BenchHost& host) {
    switch (file) {
        case BenchFile::checks: report_save_error(save_bench_checks(host.project, state.bench), file, host); break;
        case BenchFile::requests: report_save_error(save_bench_requests(host.project, state.bench), file, host); break;
        case BenchFile::flows: report_save_error(save_flows_file(host.project, state.bench), file, host); break;
    }
}

std::optional<std::size_t> api_service(const BenchHost& host) {
    return choose_api_service(host.services, host.routes);
}

// Returns copies of the names and steps, so edits made to the flows during a run don't reach the
// thread. Flows without steps are left out; without a name, all the others are taken.
std::vector<std::pair<std::string, std::vector<FlowStep>>> runnable_flows(const std::vector<Flow>& flows,
                                                                          std::optional<std::string_view> name) {
    std::vector<std::pair<std::string, std::vector<FlowStep>>> out;
    for (const Flow& flow : flows)
        if (!flow.steps.empty() && (!name || flow.name == *name)) out.emplace_back(flow.name, flow.steps);
    return out;
}

void end_run(ChecksState& state) { state.bench_run.reset(); }

bool fails(const LastRun& last) { return !status_passes(last.status); }

}  // namespace

Request request_from_editor(const RequestEditor& editor) {
    Request request;
    // The editor holds the method as an index into kMethods; one past the end falls back to the
    // first method.
    request.method = std::string(editor.method < std::size(kMethods) ? kMethods[editor.method] : kMethods[0]);
    request.url = std::string(core::trim(editor.url));
    request.headers = header_pairs(editor.headers);
    request.body = editor.body;
    return request;
}

std::vector<Request> check_requests(const BenchChecks& checks) {
    std::vector<Request> out;
    for (const Check& check : checks.checks) out.push_back(check.request);
    return out;
}

RunStatus run_status(const BenchRun& run) {
    RunStatus status;
    status.waiting = run.waiting;
    status.port = run.port ? run.port->load() : 0;
    status.flow = run.flow;  // the steps done: the index of the one running
    // check_keys is filled only for a batch, so a single request or a flow run up to a step shows
    // no running check.
    if (run.running_check && *run.running_check < run.check_keys.size())
        status.check = run.check_keys[*run.running_check];
    status.single = run.single;
    return status;
}

// Returns the host a url would be sent to, or nothing when it can't be told before the
// placeholders are filled. "/users/{{id}}" gives "localhost", while "{{env.BASE}}/users" gives
// nothing.
std::optional<std::string> request_host(std::string_view url) {
    url = core::trim(url);
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        // A path of the API goes to localhost; a placeholder in front may be
        // a whole address.
        if (url.starts_with("/") || url.empty()) return std::string("localhost");
        return std::nullopt;
    }
    std::string_view rest = url.substr(scheme + 3);
    // The authority ends at the first slash, question mark or hash, so an "@" or ":" further on in
    // the path or query isn't taken for part of it.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Anything up to the last "@" is a user name and password, not the host.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (rest.find("{{") != std::string_view::npos) return std::nullopt;
    // An IPv6 host is full of colons, so it is cut at its bracket and not at the first colon:
    // "[::1]:3000" gives "::1".
    if (rest.starts_with('[')) return std::string(rest.substr(1, rest.find(']') - 1));
    return std::string(rest.substr(0, rest.find(':')));
}

// Returns the reason a url must wait for the user's own start, or nothing when it may run by
// itself. A host that can't be told counts as one that isn't local, so a url that begins with a
// placeholder is held too.
std::optional<std::string> held_from_automatic_run(std::string_view url) {
    const auto host = request_host(url);
    if (host && is_loopback_host(*host)) return std::nullopt;
    std::string shown(core::trim(url));
    if (host) {
        // The reason names the known host, or else the part before the first slash with any scheme
        // removed, so "{{env.BASE}}/users" is shown as "{{env.BASE}}".
        shown = *host;
    } else if (const std::size_t scheme = shown.find("://"); scheme != std::string::npos) {
        shown = shown.substr(scheme + 3);
        shown = shown.substr(0, shown.find('/'));
    } else {
        shown = shown.substr(0, shown.find('/'));
    }
    return "Runs only when you start it: it sends to " + shown;
}

void start_bench_run(ChecksState& state, RunRequest request, bool by_user, const BenchHost& host) {
    if (host.project.empty()) return;
    // An absolute run carries its own addresses, so it goes ahead without an API service, starts
    // none and doesn't wait for one.
    const bool absolute = is_absolute_run(request);
    const auto found = api_service(host);
    std::optional<std::uint16_t> port;
    if (found) port = api_port(host.services[*found], host.scan);
    if (!found) {
        if (!absolute) {
            toast(host, {"The API isn't set up to run",
                         "No service runs the API. Add its command under Site in the App Manager, or type the whole "
                         "http:// URL.",
                         core::ToastLevel::Warning});
            return;
        }
    } else if (!absolute && by_user && !host.services[*found].running) {
        // Only a run the user asked for may start the stopped API, with the databases asked to
        // start before it. If the service can't be started, no run is recorded.
        if (host.start_databases) host.start_databases();
        if (!host.start_service || !host.start_service(host.services[*found].id)) return;
    }

    BenchRun run;
    // The fresh id lets apply_run_message tell this run's messages from those of an earlier one.
    run.id = ++state.last_run_id;
    if (found) run.service = host.services[*found].id;
    run.stop = std::make_shared<std::atomic<bool>>(false);
    // 0 stands for a port not known yet; api_service_changed stores the real one here when the
    // service announces it.
    run.port = std::make_shared<std::atomic<std::uint16_t>>(absolute ? 0 : port.value_or(0));
    run.single = std::holds_alternative<SingleRun>(request);
    run.needs_api = !absolute;
    run.automatic = !by_user;
    run.waiting = !absolute;
    // The keys must be taken before the request is moved into the inputs below. They keep the
    // batch's order, which running_check counts along.
    if (const auto* batch = std::get_if<BatchRun>(&request))
        for (const Request& check : batch->checks) run.check_keys.push_back(key_of(check));

    RunInputs inputs;
    inputs.request = std::move(request);
    inputs.project = host.project;
    inputs.env_file = state.bench.layout.env;
    // The thread gets its own share of both atomics, so they outlive the BenchRun when end_run
    // drops it. This has to happen before run is moved into the state.
    inputs.port = run.port;
    inputs.stop = run.stop;
    state.tally = {};
    state.bench_run = std::move(run);
    // The run is already in the state at this point, so even a message that comes at once finds
    // its id.
    if (host.start_thread) host.start_thread(std::move(inputs), state.bench_run->id);
    repaint(host);
}

void run_on_ready(ChecksState& state, std::uint64_t id, const BenchHost& host) {
    // A run in progress is never replaced by an automatic one.
    if (host.project.empty() || !state.bench.checks.on_ready || state.bench_run) return;
    const auto found = api_service(host);
    // Other services of the project become ready too; only the API's own start sets off the
    // checks.
    if (!found || host.services[*found].id != id || !host.services[*found].running) return;
    // A project from elsewhere may ship on_ready: nothing that would leave
    // this machine is sent without the user's own start.
    state.held.clear();
    BatchRun batch;
    for (const Check& check : state.bench.checks.checks) {
        if (auto held = held_from_automatic_run(check.request.url))
            state.held.emplace_back(key_of(check.request), *held);
        else
            batch.checks.push_back(check.request);
    }
    for (auto& [name, steps] : runnable_flows(state.bench.flows, std::nullopt)) {
        std::optional<std::string> held;
        // One step that has to wait holds back the whole flow, since its later steps may need what
        // the earlier ones take. The first such step gives the reason.
        for (const FlowStep& step : steps)
            if (!held) held = held_from_automatic_run(step.url);
        if (held)
            state.held.emplace_back(name, *held);
        else
            batch.flows.emplace_back(std::move(name), std::move(steps));
    }
    // The list of held entries is refreshed even when nothing is left to run.
    if (batch.checks.empty() && batch.flows.empty()) return;
    start_bench_run(state, std::move(batch), false, host);
}

void add_made_checks(ChecksState& state, const BenchHost& host) {
    if (host.project.empty() || !host.scan || !host.scan->routes) return;
    // The file is written only when the list really changed, so a repeated scan with the same
    // routes costs no save.
    if (make_route_checks(state.bench, *host.scan->routes)) save(state, BenchFile::checks, host);
}

void apply_bench_event(ChecksState& state, const BenchEvent& event, const BenchHost& host) {
    if (host.project.empty()) return;
    BenchState& bench = state.bench;
    std::visit(
        core::Overloaded{
            [&](const SendRequest&) {
                // The old answer goes first, so it can't be mistaken for that of the new request.
                state.answer.reset();
                start_bench_run(state, SingleRun{request_from_editor(state.editor)}, true, host);
            },
            [&](const CancelRun&) {
                if (!state.bench_run) return;
                // The flag has to be raised while the run still exists; end_run drops the state's
                // hold on it. Messages the thread sends after this are ignored, as no run matches
                // them.
                state.bench_run->stop->store(true);
                end_run(state);
            },
            [&](const SetOnReady& e) {
                bench.checks.on_ready = e.on;
                save(state, BenchFile::checks, host);
            },
            [&](const SaveRequest&) {
                Request request = request_from_editor(state.editor);
                // Method and url together identify a saved request: saving "GET /users" again
                // replaces its headers and body in place, and anything else is appended.
                auto same = std::find_if(bench.requests.begin(), bench.requests.end(),
                                         [&](const Request& r) { return key_of(r) == key_of(request); });
                if (same != bench.requests.end())
                    *same = std::move(request);
                else
                    same = bench.requests.insert(bench.requests.end(), std::move(request));
                state.selected_request = static_cast<std::size_t>(same - bench.requests.begin());
                save(state, BenchFile::requests, host);
            },
            [&](const RemoveRequest& e) {
                if (e.index < bench.requests.size()) bench.requests.erase(bench.requests.begin() + e.index);
                // The entries after the removed one shift down, so a kept index could point at a
                // different request.
                state.selected_request.reset();
                save(state, BenchFile::requests, host);
            },
            [&](const AddCheck&) {
                if (add_check(bench, request_from_editor(state.editor))) save(state, BenchFile::checks, host);
            },
            [&](const RunFlow& e) {
                auto flows = runnable_flows(bench.flows, e.name);
                if (flows.empty()) return;
                // Several flows may bear the same name; only the first is run.
                flows.resize(1);
                start_bench_run(state, BatchRun{{}, std::move(flows)}, true, host);
            },
            [&](const RunAll&) {
                BatchRun batch{check_requests(bench.checks), runnable_flows(bench.flows, std::nullopt)};
                if (batch.checks.empty() && batch.flows.empty()) return;
                start_bench_run(state, std::move(batch), true, host);
            },
            [&](const RunFlowUpTo& e) {
                state.answer.reset();
                const auto flow = std::find_if(bench.flows.begin(), bench.flows.end(),
                                               [&](const Flow& f) { return f.name == e.name; });
                if (flow == bench.flows.end()) return;
                // The step counts from zero: step 2 of a flow of 5 runs min(5, 3) = 3 steps, and a
                // step past the end runs the whole flow.
                const std::size_t count = std::min(flow->steps.size(), e.step + 1);
                if (count == 0) return;
                start_bench_run(state, FlowUpToStep{flow->name, {flow->steps.begin(), flow->steps.begin() + count}},
                                true, host);
            },
            [&](const SaveFlows&) {
                refresh_env_uses(bench, host.project);
                save(state, BenchFile::flows, host);
            },
            [&](const OpenSource& e) {
                auto path = source_in_project(host.project, e.path);
                if (!path) return toast(host, path.error());
                // open_file returns a toast when it refuses and nothing when it has opened the
                // file.
                if (host.open_file)
                    if (auto refused = host.open_file(*path, e.line)) toast(host, *refused);
            },
            [&](const OpenBench&) {
                state.view.open = true;
                refresh_env_uses(bench, host.project);
            },
            [&](const CloseBench&) {
                // Only the view's own state is cleared; a run in progress goes on and its results
                // are still taken in.
                state.view.open = false;
                state.view.selected.reset();
                state.view.step.reset();
            },
            [&](const RemoveFlow& e) {
                if (e.index < bench.flows.size()) bench.flows.erase(bench.flows.begin() + e.index);
                state.flow_edit.clear();
                state.flow_edit_message.reset();
                save(state, BenchFile::flows, host);
            },
        },
        event);
}

void apply_run_message(ChecksState& state, std::uint64_t run_id, RunMessage message, const BenchHost& host) {
    // Messages of a cancelled or replaced run may still arrive, and are dropped here by their id.
    if (host.project.empty() || !state.bench_run || state.bench_run->id != run_id) return;
    BenchRun& run = *state.bench_run;
    ++run.progress;
    std::visit(
        core::Overloaded{
            [&](ApiReady&) {
                run.waiting = false;
                run.running_check = run.check_keys.empty() ? std::nullopt : std::optional<std::size_t>(0);
            },
            [&](CheckDone& done) {
                // The result is matched by key and not by position, as the list may have changed
                // during the run. If the check has been removed, nothing is recorded or counted,
                // but the run still moves on to its next check.
                for (Check& check : state.bench.checks.checks) {
                    if (key_of(check.request) != done.key) continue;
                    check.last = LastRun{done.status, done.reason, done.ms, done.at, done.head};
                    if (fails(*check.last))
                        ++state.tally.failing;
                    else
                        ++state.tally.passing;
                    break;
                }
                const std::size_t next = run.running_check.value_or(0) + 1;
                // With 3 checks the index goes 0, 1, 2 and then to none, when the flows take over.
                run.running_check = next < run.check_keys.size() ? std::optional<std::size_t>(next) : std::nullopt;
                save(state, BenchFile::checks, host);
            },
            [&](RequestDone& done) {
                state.answer = std::move(done.result);
                end_run(state);
            },
            [&](StartFailed& failed) {
                // run refers into state.bench_run, which end_run destroys, so what the toast needs
                // is copied out first.
                const bool single = run.single;
                end_run(state);
                toast(host, {single ? "The request was not sent" : "The checks did not run", failed.message,
                             core::ToastLevel::Error});
            },
            [&](StepDone& step) {
                // Results of another flow, or of this one's earlier pass, must not mix with the
                // new ones.
                if (!run.flow || run.flow->first != step.flow || step.index == 0) run.live.clear();
                // Cuts the list back to the steps before this one, so a step reported again
                // replaces its result: with 3 held, step 1 trims to 1 and the push makes 2.
                run.live.resize(std::min(run.live.size(), step.index));
                run.live.push_back(std::move(step.result));
                run.flow = std::pair{step.flow, step.index + 1};
            },
            [&](FlowDone& done) {
                // The live results stay until the next flow's first step clears them.
                run.flow.reset();
                for (Flow& flow : state.bench.flows)
                    if (flow.name == done.flow) {
                        // The outcome is read before the next line moves the run away.
                        if (done.run.failed) ++state.tally.flows_failing;
                        flow.last = std::move(done.run);
                        break;
                    }
                save(state, BenchFile::flows, host);
            },
            [&](FlowRunDone& done) {
                for (Flow& flow : state.bench.flows)
                    if (flow.name == done.flow) {
                        flow.last = done.outcome.run;
                        break;
                    }
                // The last step's outcome is shown as the answer, whether a response or an error
                // text. Without one, the answer stays as RunFlowUpTo left it when it cleared the
                // old one.
                if (done.outcome.last) {
                    if (auto* response = std::get_if<Response>(&*done.outcome.last))
                        state.answer = std::move(*response);
                    else
                        state.answer = std::unexpected(std::get<std::string>(*done.outcome.last));
                }
                end_run(state);
                save(state, BenchFile::flows, host);
            },
            [&](RunDone&) {
                // Copied before end_run, for the same reason as in StartFailed. The tally lives in
                // the state and not in the run, so it can still be read afterwards.
                const bool automatic = run.automatic;
                end_run(state);
                if (auto t = checks_done_toast(state.tally, automatic)) toast(host, *t);
            },
        },
        message);
    repaint(host);
}

void api_service_changed(ChecksState& state, std::uint64_t id, bool running, std::optional<std::uint16_t> port,
                         const BenchHost& host) {
    // Runs that use only absolute addresses don't depend on the service, so its stop or new port
    // leaves them alone.
    if (!state.bench_run || state.bench_run->service != id || !state.bench_run->needs_api) return;
    BenchRun& run = *state.bench_run;
    if (port && running) run.port->store(*port);
    // Only a run still waiting for the API is given up here. Once ApiReady has come, the thread's
    // own messages tell how the rest went.
    if (!running && run.waiting) {
        const bool single = run.single;
        run.stop->store(true);
        end_run(state);
        toast(host, {single ? "The request was not sent" : "The checks did not run",
                     "The API stopped before it answered: its log says why.", core::ToastLevel::Error});
    }
}

std::expected<std::string, core::Toast> source_in_project(std::string_view project, std::string_view relative) {
    // Leading slashes must go: joining std::filesystem paths with an absolute right side would
    // drop the project's root, so "/src/a.ts" is read as "src/a.ts".
    std::string_view rest = relative;
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const std::filesystem::path root(project);
    const core::Toast outside{"Not found", std::string(relative) + " is outside the project."};
    // The root is resolved as well, so both sides are compared in the same form even when the
    // project itself is opened through a link.
    const auto real_root = core::real_path(root, root, core::DotDot::AfterLinks);
    const auto real = core::real_path(root / std::filesystem::path(rest), root, core::DotDot::AfterLinks);
    if (!real_root || !real) return std::unexpected(outside);
    // The test is made on the resolved path, so a link within the project that leads out of it is
    // refused as well.
    if (!core::path_is_inside(*real, *real_root)) return std::unexpected(outside);
    std::error_code error;
    // The overload with an error code doesn't throw; a file that is gone and one whose status
    // can't be read get the same message.
    const auto status = std::filesystem::status(*real, error);
    if (error || !std::filesystem::exists(status))
        return std::unexpected(core::Toast{"Not found",
                                           std::string(relative) + " is not there any more: scan the project again."});
    if (!std::filesystem::is_regular_file(status))
        return std::unexpected(core::Toast{"Not found", std::string(relative) + " is not a file."});
    return real->string();
}

}  // namespace checks
