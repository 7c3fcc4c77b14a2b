#include "app/managertools.h"

#include <charconv>
#include <cstdio>
#include <future>

#include "app/app.h"
#include "space/agents/managerrun.h"
#include "space/agents/toolserver.h"
#include "space/agents/workerlist.h"
#include "plat/paths.h"

namespace app {

namespace {

// The bridge itself gives up after five seconds; the window answers sooner or not at all.
constexpr auto tool_answer_wait = std::chrono::milliseconds(4500);

std::optional<std::size_t> session_index(std::string_view text) {
    std::size_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number == 0) return std::nullopt;
    return number - 1;
}

}  // namespace

std::expected<std::string, std::string> answer_manager_tool(const App& app, const agents::ToolRequest& request) {
    if (!app.project.open) return std::unexpected(std::string("no project is open"));
    if (request.tool == "list_roles") return agents::roles_tool_answer(app.roles);
    const auto index = session_index(request.session);
    if (!index || *index >= app.project.open->sessions.size()) return std::unexpected(std::string("no such session"));
    std::vector<agents::WorkerEntry> workers;
    if (*index == app.project.open->active_session) {
        for (const Pane& pane : app.panes) {
            if (pane.group.space || pane.closing) continue;  // a space's panes belong to no session
            workers.push_back({pane.kind_label, pane.agent, pane_folder(pane).value_or(""), pane.working});
        }
    }
    return agents::workers_tool_answer(workers);
}

void start_tool_server(App& app) {
    using Answer = std::expected<std::string, std::string>;
    const WakeHandle wake = app.wake;
    auto server = agents::ToolServer::start(app.manager_runs, [wake](const agents::ToolRequest& request) -> Answer {
        auto answer = std::make_shared<std::promise<Answer>>();
        std::future<Answer> reply = answer->get_future();
        if (wake_app(wake, ToolAsked{request, answer})) return std::unexpected(std::string("the window has closed"));
        answer.reset();
        if (reply.wait_for(tool_answer_wait) != std::future_status::ready)
            return std::unexpected(std::string("the window did not answer in time"));
        try {
            return reply.get();
        } catch (const std::future_error&) {
            return std::unexpected(std::string("the window has closed"));  // the event was dropped unanswered
        }
    });
    if (server) app.tool_server = std::move(*server);
    else std::fprintf(stderr, "tessaloo: the Manager's tools are off: %s\n", server.error().c_str());
}

void sweep_old_manager_runs(const App& app) {
    if (app.project.settings_dir.empty()) return;
    agents::sweep_manager_runs(app.project.settings_dir, plat::own_process_id(), plat::process_alive);
}

}  // namespace app
