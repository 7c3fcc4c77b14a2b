/*
 * Answers the tool calls a Manager run makes. The handler given to the listener runs on the
 * listener's thread, passes the request to the UI thread through post_tool_call and waits for a
 * ToolAnswer. answer_manager_tool works such an answer out from the open project, its roles and
 * the shown terminals. The sweep of old run folders stands apart and belongs to start-up.
 */
#include "space/agents/managertools.h"

#include <charconv>
#include <cstdio>
#include <future>

#include "plat/paths.h"
#include "term/uireply.h"

namespace agents {

namespace {

// The bridge itself gives up after five seconds; the window answers sooner or not at all.
constexpr auto tool_answer_wait = std::chrono::milliseconds(4500);

std::optional<std::size_t> session_index(std::string_view text) {
    std::size_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The bridge counts sessions from 1, so "3" gives 2. Empty text, "0", trailing characters as
    // in "3x" and a number too large for size_t give none.
    if (error != std::errc{} || end != text.data() + text.size() || number == 0) return std::nullopt;
    return number - 1;
}

}  // namespace

ToolAnswer answer_manager_tool(const ManagerHost& host, const ToolRequest& request) {
    const ManagerContext context = host.context();
    if (!context.project) return std::unexpected(std::string("no project is open"));
    if (request.tool == "list_roles") return roles_tool_answer(host.roles());
    const auto index = session_index(request.session);
    if (!index || *index >= context.project->sessions.size()) return std::unexpected(std::string("no such session"));
    std::vector<WorkerEntry> workers;
    // For another session the list stays empty, which still makes an answer and not an error.
    if (*index == context.project->active_session) workers = host.shown_workers();
    return workers_tool_answer(workers);
}

void start_tool_server(ManagerChats& state, const ManagerHost& host) {
    // The function is copied out of host, so the handler does not depend on that reference after
    // this call returns.
    auto server = ToolServer::start(state.runs, [post = host.post_tool_call](const ToolRequest& request,
                                                                             term::RelayStop& stop) -> ToolAnswer {
        auto answer = term::ask_ui_thread<ToolAnswer>(
            [&](std::shared_ptr<std::promise<ToolAnswer>> promise) { return post(request, std::move(promise)); },
            stop, tool_answer_wait);
        if (answer) return std::move(*answer);
        if (answer.error() == term::NoAnswer::TimedOut)
            return std::unexpected(std::string("the window did not answer in time"));
        return std::unexpected(std::string("the window has closed"));
    });
    if (server) state.tool_server = std::move(*server);
    else std::fprintf(stderr, "tessaloo: the Manager's tools are off: %s\n", server.error().c_str());
}

void sweep_old_manager_runs(std::string_view settings_dir) {
    if (settings_dir.empty()) return;
    sweep_manager_runs(settings_dir, plat::own_process_id(), plat::process_alive);
}

}  // namespace agents
