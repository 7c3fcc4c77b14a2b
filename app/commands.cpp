#include "app/commands.h"

#include "app/panes/agentpanes.h"
#include "app/app.h"
#include "app/hosts/manager.h"
#include "app/panes/paneedit.h"
#include "app/pickers.h"
#include "app/project.h"
#include "app/views.h"
#include "core/names.h"
#include "core/overloaded.h"
#include "space/agents/managerpanel.h"
#include "space/agents/promptfiles.h"

namespace app {

namespace {

using core::Overloaded;

std::optional<std::string> focused_folder(const App& app) {
    if (app.focused >= app.panes.size()) return std::nullopt;
    const Pane& pane = app.panes[app.focused];
    return pane.grid.folder ? pane.grid.folder : pane.start_folder;
}

}  // namespace

void save_workspace_command(App& app, Project& project) {
    if (project.saving_off) {
        if (!project.open) return;
        core::WorkspaceLoad again = core::load_workspace(project.open->folder);
        if (again.save_blocked) {
            project.toasts.push_back({"Still can't read the workspace file", again.message.value_or(""), 4});
            return;
        }
        // The file reads again: what it holds is the project's, so it is
        // the base the live panes are written into, not the blank record
        // that stood in for it.
        project.saving_off = false;
        project.open = std::move(again.workspace);
        project.seen.reset();
    }
    save_workspace_now(app, project);
    if (!project.save_problem) project.toasts.push_back({"Workspace saved", "", 2});
    project.needs_redraw = true;
}

void dispatch_command(App& app, Project& project, Views& views, const AppCommand& command) {
    std::visit(Overloaded{
                   [&](const command::ShowProject& c) {
                       if (!c.keep_view) switch_view(app, views, false, std::nullopt);
                   },
                   [&](const command::FocusPane& c) {
                       focus_pane(app, views, c.pane);
                   },
                   [&](const command::ShowSpace& c) { switch_view(app, views, true, c.space); },
                   [&](const command::CloseSpace& c) { close_space(app, views, c.space); },
                   [&](const command::RenameSpace& c) {
                       if (OpenSpace* space = find_space(views, c.space)) space->name = core::clean_name(c.name);
                   },
                   [&](const command::RenamePane& c) { rename_pane(app, project, c.pane, c.name); },
                   [&](const command::OpenSpaceFolder&) {
                       pick_space_folder(app, project, views.spaces.size(), focused_folder(app));
                   },
                   [&](const command::OpenFolder& c) { open_project_folder(app, project, c.folder); },
                   [&](const command::ForgetRecent& c) {
                       remove_recent(project.recent, c.folder);
                       if (!project.settings_dir.empty()) save_recent(project.recent, project.settings_dir);
                   },
                   [&](const command::OpenLayout&) { pick_layout_file(app, project, false); },
                   [&](const command::SaveLayoutAs&) { pick_layout_file(app, project, true); },
                   [&](const command::CloseProject&) { close_project(app, project); },
                   [&](const command::RenameProject& c) { rename_project(project, c.name); },
                   [&](const command::SaveWorkspace&) { save_workspace_command(app, project); },
                   [&](const command::FoldPulse&) {
                       if (!project.open) return;
                       project.open->pulse_folded = !project.open->pulse_folded;
                       schedule_workspace_save(project, Project::Clock::now());
                       app.layout_changed = true;
                   },
                   [&](const command::Repaint&) {},
                   [&](const command::ToggleWorkspaceNote&) { toggle_note(app, std::nullopt); },
                   [&](const command::SendToManager& c) {
                       agents::send_to_manager(app.manager, manager_host(app), c.text);
                   },
                   [&](const command::StopManager&) {
                       if (project.open)
                           agents::stop_manager(app.manager, manager_host(app), project.open->active_session);
                   },
                   [&](const command::NewManagerChat&) { agents::new_manager_chat(app.manager, manager_host(app)); },
                   [&](const command::ChooseManagerAgent& c) {
                       const agents::AgentKind agent = c.agent == 1 ? agents::AgentKind::Codex
                                                                    : agents::AgentKind::ClaudeCode;
                       agents::choose_manager_agent(app.manager, manager_host(app), agent);
                   },
                   [&](const command::ToggleManagerChat&) {
                       agents::toggle_manager_chat(app.manager, manager_host(app));
                   },
                   [&](const command::OpenPromptEditor&) {
                       agents::open_prompt_editor(app.manager, manager_host(app));
                   },
                   [&](const command::SavePromptFile& c) {
                       agents::save_prompt_file(manager_host(app), c.name, c.text);
                   },
                   [&](const command::StartAgent& c) {
                       start_agent(app, c.flags, c.pane, c.agent == 1 ? agents::AgentKind::Codex : agents::AgentKind::ClaudeCode);
                   },
                   [&](const command::OpenWorkerPane& c) { (void)open_worker_pane(app, c.kind); },
                   [&](const command::ReloadRoles&) { reload_project_roles(app); },
                   [&](const command::DeleteRole& c) { delete_project_role(app, c.name); },
                   [&](const command::ApproveRole& c) { approve_project_role(app, c.name); },
                   [&](const command::SaveRole& c) { save_project_role(app, c.form); },
                   [&](const command::OpenSavedSpacesPopup& c) { open_saved_spaces_popup(app, c.anchor, c.query); },
               },
               command);
    app.needs_frame = true;
    project.needs_redraw = true;
}

void dispatch_commands(App& app, Project& project, Views& views, std::vector<AppCommand>& pending) {
    std::vector<AppCommand> taken = std::move(pending);
    pending.clear();
    for (const AppCommand& command : taken) dispatch_command(app, project, views, command);
}

}  // namespace app
