#include "app/hosts/roles.h"

#include <utility>

#include "app/app.h"
#include "app/hosts/tasks.h"
#include "app/panes/agentpanes.h"

namespace app {

views::RolesHost roles_host(App& app) {
    views::RolesHost host;
    host.project_open = [&app] { return app.project.open.has_value(); };
    host.toast = [&app](core::Toast toast) { app.project.toasts.push_back(project_toast(std::move(toast))); };
    host.redraw = [&app] { app.project.needs_redraw = true; };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

std::optional<views::AddNodeModel> terminals_add_node(const App& app) {
    if (!tasks::terminals_page_shown(app.tasks.page, app.tasks.work, project_in_view(app))) return std::nullopt;
    views::AddNodePlace place;
    place.width = app.screen.frame_width;
    place.scale = app.window.scale;
    const bool codex = app.settings.derived.agent == CodingAgent::Codex;
    if (app.tasks.work.tools.located[codex ? 1 : 0]) place.agent = codex ? "Codex" : "Claude Code";
    std::size_t live = 0;
    for (const Pane& pane : app.terminals.panes) live += pane.closing ? 0 : 1;
    place.can_add = live < max_restored_terminals;
    return views::terminals_add_node(app.project.roles, place);
}

}  // namespace app
