/*
 * Gathers what the Manager chats need into a context of pointers and a host of callbacks. Most
 * callbacks hold the App by reference and read it when called, so a host built earlier still sees
 * the present project and panes. Those that post events hold a copy of the wake handle instead,
 * since they may run away from the UI thread.
 */
#include "app/hosts/manager.h"

#include <utility>

#include "app/app.h"
#include "app/panes/pane.h"
#include "app/project/project.h"
#include "app/events.h"
#include "plat/paths.h"
#include "space/agents/managermodel.h"

namespace app {

agents::ManagerContext manager_context(const App& app) {
    agents::ManagerContext context;
    // Points into the App and copies nothing, so the context is good only while this project stays
    // open. Null means no project.
    context.project = app.project.open ? &*app.project.open : nullptr;
    // Any setting other than Codex falls to Claude Code.
    context.default_agent = app.settings.derived.agent == CodingAgent::Codex ? agents::AgentKind::Codex
                                                                    : agents::AgentKind::ClaudeCode;
    context.tools = &app.tasks.work.tools.located;
    return context;
}

agents::ManagerHost manager_host(App& app) {
    agents::ManagerHost host;
    host.context = [&app] { return manager_context(app); };
    host.settings_dir = [&app] {
        return app.project.settings_dir.empty() ? plat::settings_dir() : app.project.settings_dir;
    };
    host.save_session_agent = [&app](std::size_t session, std::string agent) {
        // The index may come from a project since closed or changed, so one past the end is
        // dropped and no save is scheduled.
        if (!app.project.open || session >= app.project.open->sessions.size()) return;
        app.project.open->sessions[session].manager.agent = std::move(agent);
        schedule_workspace_save(app.project, Project::Clock::now());
    };
    host.tools_found = [&app](agents::AgentToolPaths located, agents::AgentKind preferred) {
        // Compared before the move below overwrites the old paths; afterwards there would be
        // nothing to tell a change by.
        const bool moved = app.tasks.work.tools.located != located;
        app.tasks.work.tools.located = std::move(located);
        app.tasks.work.tools.preferred = preferred;
        // A tool installed or gone offers other models.
        if (moved) agents::list_manager_models(manager_host(app));
    };
    host.toast = [&app](std::string title, std::string detail, int level) {
        app.project.toasts.push_back({std::move(title), std::move(detail), level});
        app.project.needs_redraw = true;
    };
    const WakeHandle wake = app.wake;
    host.new_sink = [wake] {
        // Key and generation travel with each event, so its receiver can tell which chat and which
        // run of it spoke.
        return std::make_shared<agents::AgentEventSink>(
            [wake](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
                wake_app(wake, agents::AgentLineArrived{key, generation, std::move(event)});
            });
    };
    // Hands out the current id and steps the counter the App's terminals use: 7 is returned and 8
    // is left for the next caller.
    host.next_id = [&app] { return app.terminals.next_id++; };
    host.now = [] { return std::chrono::steady_clock::now(); };
    host.repaint = [&app] {
        app.screen.needs_frame = true;
        app.project.needs_redraw = true;
    };
    host.chat_toggled = [&app](bool shown) {
        app.ui.overlay.space.chat.focus_request = shown;  // the composer takes the typing
        app.terminals.layout_changed = true;
    };
    host.show_prompt_files = [&app](agents::PromptEditor editor) {
        app.ui.overlay.project_files = agents::manager_files_dialog(std::move(editor));
        app.ui.overlay.dirty = true;
    };
    // The return type is spelled out because a lambda would otherwise return a copy of the roles.
    host.roles = [&app]() -> const agents::ProjectRoles& { return app.project.roles; };
    host.shown_workers = [&app] {
        std::vector<agents::WorkerEntry> workers;
        for (const Pane& pane : app.terminals.panes) {
            if (pane.group.space || pane.closing) continue;  // a space's panes belong to no session
            workers.push_back({pane.kind_label, pane.agent, pane_folder(pane).value_or(""), pane.working});
        }
        return workers;
    };
    // Runs on the listener's thread: it reaches the App only through its events.
    host.try_start_thread = [](std::function<void()> body) { return agents::try_start_job_thread(std::move(body)); };
    host.post_models = [wake](std::string project, agents::AgentModels models) {
        return !wake_app(wake, agents::ModelsListed{std::move(project), std::move(models)});
    };
    // The promise moves into the event with its request, so whoever handles the event can answer
    // the caller.
    host.post_tool_call = [wake](agents::ToolRequest request,
                                 std::shared_ptr<std::promise<agents::ToolAnswer>> answer) {
        return !wake_app(wake, agents::ToolAsked{std::move(request), std::move(answer)});
    };
    return host;
}

}  // namespace app
