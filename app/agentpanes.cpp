/*
 * Opens coding agents and worker terminals in panes. A request is first turned into a command
 * line, which then goes to spawn_terminal_pane as the startup command or, for a start in place, is
 * typed at a waiting prompt. start_agent silently drops a request that does not fit, while
 * open_worker_pane refuses with a text that is both shown and returned. Both judge an agent
 * present by the table of located tools, which start_agent has relocated before it looks.
 */
#include "app/agentpanes.h"

#include <algorithm>
#include <cstdio>

#include "app/spawn.h"
#include "app/app.h"
#include "app/hosts/manager.h"
#include "app/hosts/spaces.h"
#include "app/project/project.h"
#include "app/panes/shellkind.h"
#include "core/config.h"
#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "space/agents/hooks.h"
#include "space/agents/projectroles.h"
#include "space/agents/session.h"
#include "space/agents/toolsearch.h"
#include "space/agents/tools.h"
#include "term/prompt.h"

namespace app {

namespace {

using agents::AgentKind;

// Returns a reference, so None needs a lasting empty value to refer to; it must not be used as an
// index into the table.
const std::optional<std::string>& located_tool(const App& app, AgentKind kind) {
    static const std::optional<std::string> none;
    return kind == AgentKind::None ? none : app.tasks.work.tools.located[static_cast<std::size_t>(kind)];
}

// Any setting other than Codex counts as Claude Code, so there is always a default.
AgentKind default_agent(const App& app) {
    return app.settings.derived.agent == CodingAgent::Codex ? AgentKind::Codex : AgentKind::ClaudeCode;
}

agents::PaneShell pane_shell(const App& app) {
    // The cast holds only while both enums give each shell the same value; a shell added to one
    // needs the same place in the other.
    return static_cast<agents::PaneShell>(shell_kind(app.settings.derived.shell));
}

// The line a pane's shell runs for the agent: the tool when it is located,
// else its install; none when the install script cannot be written.
std::optional<std::string> agent_line(const App& app, AgentKind kind, std::string_view path_text) {
    if (const auto& tool = located_tool(app, kind)) return agents::agent_command(kind, pane_shell(app), *tool, path_text);
    return agents::install_command(kind);
}

// Closing panes are left out, so a pane that is still fading away takes no place from the limits.
std::size_t live_panes(const App& app, const PaneGroup& group) {
    return static_cast<std::size_t>(std::ranges::count_if(
        app.terminals.panes, [&](const Pane& pane) { return pane.group == group && !pane.closing; }));
}

void make_default(App& app, AgentKind kind) {
    if (kind == default_agent(app)) return;
    app.settings.derived.agent = kind == AgentKind::Codex ? CodingAgent::Codex : CodingAgent::ClaudeCode;
    // The choice lives in the settings, in the tools' preference and in the config file, and the
    // three have to change together. A failed write is only logged, so the choice still holds for
    // this run.
    app.tasks.work.tools.preferred = kind;
    // The quotes are part of the value, since the config file takes it as a TOML string.
    const std::string value = "\"" + std::string(agents::program_name(kind)) + "\"";
    if (auto saved = core::set_config_keys(plat::settings_dir(), {{"agent", value}}); !saved)
        std::fprintf(stderr, "tessaloo: the default agent was not saved: %s\n", saved.error().c_str());
}

// Types the agent's line at the pane's prompt; nothing while a program runs there.
void start_in_place(App& app, std::size_t index, AgentKind kind) {
    if (index >= app.terminals.panes.size()) return;
    Pane& pane = app.terminals.panes[index];
    if (pane.closing || !term::at_prompt_line(pane.grid)) return;
    // The line is built with the path this pane holds, whereas a new pane's line is built with the
    // refreshed one.
    const std::optional<std::string> line = agent_line(app, kind, pane.path_value);
    if (!line) return;
    views::focus_pane(app.views.open, index, spaces_host(app));
    // The pane is looked up again by index after the focus change. The carriage return acts as
    // Enter; without it the line would sit at the prompt unrun.
    app.terminals.panes[index].program.input.write(*line + "\r");
    app.screen.needs_frame = true;
}

// Hands back the text it shows, so a caller can refuse in one return statement and the asker reads
// the same words as the user.
std::optional<std::string> refuse(App& app, std::string text) {
    app.project.toasts.push_back({"The terminal did not open", text, 3});
    app.project.needs_redraw = true;
    return text;
}

std::string settings_roles_folder() {
    return core::path_to_utf8(core::path_from_utf8(plat::settings_dir()) / "roles");
}

}  // namespace

void start_agent(App& app, std::uint64_t flags, std::size_t pane, AgentKind agent) {
    if (agent == AgentKind::None) return;
    agents::relocate_agent_tools(app.manager, manager_host(app));
    const bool install = flags == 0;
    const bool there = located_tool(app, agent).has_value();
    // A request fits only when these two differ. Flags 0 with the tool there makes both true,
    // flags 1 with the tool missing makes both false, and either ends here with just a repaint.
    if (install == there) {
        app.screen.needs_frame = true;
        return;
    }
    // Done before a pane is found or opened, so the new default stands even when the start below
    // comes to nothing.
    make_default(app, agent);

    // Only the lowest bit is tested: flags of 2 would still open the agent, but in a new pane.
    if (flags & start_in_pane) return start_in_place(app, pane, agent);
    PaneGroup group;
    std::optional<std::string> folder;
    if (app.views.open.space_view) {
        const views::OpenSpace* space = app.views.open.active_space ? views::find_space(app.views.open, *app.views.open.active_space) : nullptr;
        if (!space || live_panes(app, PaneGroup{space->id}) >= views::max_space_panes) {
            // A full space takes the agent at the focused pane's prompt.
            if (app.terminals.focused < app.terminals.panes.size() && views::in_shown_view(app.views.open, app.terminals.panes[app.terminals.focused].group.space))
                start_in_place(app, app.terminals.focused, agent);
            return;
        }
        group.space = space->id;
        folder = space->folder;
    } else if (app.terminals.focused < app.terminals.panes.size() && !app.terminals.panes[app.terminals.focused].group.space) {
        // A new pane in the project view takes over the folder of the focused project pane;
        // otherwise the spec names none.
        folder = pane_folder(app.terminals.panes[app.terminals.focused]);
    }
    const std::optional<std::string> line = agent_line(app, agent, plat::refreshed_path());
    if (!line) return;
    PaneSpec launch;
    launch.folder = folder;
    launch.startup_command = *line;
    if (auto failed = spawn_terminal_pane(app, std::move(launch), group, false)) {
        app.project.toasts.push_back({"A terminal did not start", *failed, 4});
        app.project.needs_redraw = true;
        return;
    }
    views::focus_pane(app.views.open, app.terminals.panes.size() - 1, spaces_host(app));
    // Only an install starts this clock, because the tool is not there yet and has to be waited
    // for.
    if (install) app.manager.tool_wait_since = std::chrono::steady_clock::now();
    app.screen.needs_frame = true;
}

std::optional<std::string> open_worker_pane(App& app, std::string_view kind) {
    if (!app.project.open) return std::nullopt;
    // The shown session's terminals are the project's panes, a group of their
    // own apart from every space's.
    const PaneGroup session;
    // With 23 live terminals one more opens, which makes 24; the next request is refused.
    if (live_panes(app, session) >= max_session_panes)
        return refuse(app, "the canvas holds " + std::to_string(max_session_panes) + " terminals; close one first");
    const std::string project = app.project.open->folder;
    // Stays empty for "shell", whose pane starts without a command.
    std::optional<std::string> command;
    AgentKind agent = AgentKind::None;
    // The words "agent" and "shell" are matched before the roles, so a role of either name cannot
    // be reached from here.
    if (kind == "agent") {
        // The default comes first and then both in a fixed order, so one agent is looked up twice
        // at most. With Codex as the default and only Claude Code located, the second round finds
        // it.
        for (AgentKind choice : {default_agent(app), AgentKind::ClaudeCode, AgentKind::Codex})
            if (located_tool(app, choice)) {
                agent = choice;
                break;
            }
        if (agent == AgentKind::None) return refuse(app, "no coding agent is installed");
        command = agents::agent_command(agent, pane_shell(app), *located_tool(app, agent), plat::refreshed_path());
    } else if (kind != "shell") {
        auto resolved = agents::resolve_role(app.project.roles, kind, located_tool(app, AgentKind::ClaudeCode).has_value(),
                                             located_tool(app, AgentKind::Codex).has_value(), default_agent(app));
        if (!resolved) return refuse(app, "role " + std::string(kind) + ": " + resolved.error() + " (see list_roles)");
        agent = resolved->agent;
        // Checked again for the agent the role settled on, because its path is dereferenced when
        // the command is built.
        if (!located_tool(app, agent)) return refuse(app, "no coding agent is installed");
        const std::string executable = plat::program_path();
        if (executable.empty()) return refuse(app, "tessaloo can't find itself");
        const agents::Role& role = resolved->role;
        const agents::WorkerRole worker{role.name, role.prompt, role.shell, role.allow, role.skills};
        agents::WorkerTail tail = agents::worker_command_tail(agent, worker, executable, project,
                                                              settings_roles_folder(), pane_shell(app));
        // The files go to disk before the pane starts, so that the command can count on them. One
        // failed write refuses the worker; files written before it stay where they are.
        for (const auto& [path, text] : tail.files)
            if (auto written = core::write_file_atomic(path, text); !written)
                return refuse(app, path + ": " + written.error());
        command = agents::agent_command(agent, pane_shell(app), *located_tool(app, agent), plat::refreshed_path()) +
                  tail.tail;
    }
    PaneSpec launch;
    launch.folder = project;
    launch.startup_command = command;
    const std::size_t before = app.terminals.panes.size();
    // The list must also have grown, because the new pane is taken from its back; otherwise the
    // label and agent would be put on an older pane.
    if (spawn_terminal_pane(app, std::move(launch), session, false) || app.terminals.panes.size() == before)
        return refuse(app, "the terminal could not be opened");
    Pane& pane = app.terminals.panes.back();
    pane.kind_label = std::string(kind);
    pane.agent = agent;
    views::focus_pane(app.views.open, app.terminals.panes.size() - 1, spaces_host(app));
    schedule_workspace_save(app.project, Project::Clock::now());
    return std::nullopt;
}

void reload_project_roles(Project& project, Screen& screen) {
    if (!project.open) return;
    agents::reload_roles(project.roles);
    screen.needs_frame = true;
    project.needs_redraw = true;
}

}  // namespace app
