/*
 * Swaps the task lifecycle's state when the project changes and feeds events into it. open_work
 * first runs close_work and then fills the same Work with what was read beforehand. The
 * repository's facts are not there yet at that point: a job thread reads them and they come back
 * as a ProjectGitRead event, which apply_work_event takes in.
 */
#include "app/project/work.h"

#include "app/app.h"
#include "app/layout.h"
#include "app/project/project.h"
#include "core/workspace.h"
#include "plat/search_path.h"
#include "space/agents/crew.h"
#include "space/agents/tools.h"
#include "space/tasks/lifecycle.h"

namespace app {

void read_project_git_later(const WakeHandle& wake, const std::string& folder) {
    // An App with no channel (a test's) has no one to hand the answer to.
    if (!wake.channel) return;
    agents::start_job_thread([wake, folder] { wake_app(wake, tasks::ProjectGitRead{folder, tasks::read_project_git(folder)}); });
}

void add_work_log(std::vector<std::string>& log, std::string line) {
    log.push_back(std::move(line));
    if (log.size() > kWorkLogLines) log.erase(log.begin());
}

void log_to_space(App& app, std::string_view text) {
    if (!app.project.open) return;
    Project& project = app.project;
    // The buffer is made at a project's first line; close_work drops it, so the next project
    // starts with an empty log.
    if (!project.space_log) project.space_log = std::make_shared<quorl::LogBuffer>(space_log_lines, space_log_bytes);
    project.space_log->push(quorl::LogLevel::info, text);
    if (log_panel_rect(app)) app.screen.needs_frame = true;
}

void close_work(tasks::Work& work, agents::ManagerChats& manager, const agents::ManagerHost& manager_host,
                Project& project) {
    agents::close_manager_chats(manager, manager_host);
    // The sessions are reached through the runs, so they are closed before the assignment below
    // drops the runs. A run without a session has nothing to close.
    for (tasks::TaskRun& run : work.runs)
        if (run.session) agents::close_agent(*run.session);
    for (tasks::ManagerRun& run : work.managers)
        if (run.session) agents::close_agent(*run.session);
    // Which coding agents are installed is the machine's, not the project's.
    tasks::AgentTools tools = std::move(work.tools);
    work = tasks::Work{};
    work.tools = std::move(tools);
    project.work_log.clear();
    project.space_log.reset();
}

void open_work(tasks::Work& work, agents::ManagerChats& manager, const agents::ManagerHost& manager_host,
               Project& project, const WakeHandle& wake, std::string_view folder, tasks::OpenedWork opened) {
    close_work(work, manager, manager_host, project);
    const std::string path(folder);
    work.project = path;
    work.settings_dir = project.settings_dir;

    // Set only after close_work, which resets the whole Work and would wipe them.
    work.crew = std::move(opened.crew);
    work.store = std::move(opened.store);
    for (agents::JobNotice& notice : opened.notices)
        project.toasts.push_back({std::move(notice.title), std::move(notice.text), static_cast<int>(notice.kind)});

    const std::string search = plat::refreshed_path();
    work.tools.located[0] = agents::locate_agent_tool(agents::AgentKind::ClaudeCode, search);
    work.tools.located[1] = agents::locate_agent_tool(agents::AgentKind::Codex, search);
    read_project_git_later(wake, path);
}

bool apply_work_event(tasks::Work& work, const tasks::WorkHost& host, agents::ManagerChats& manager,
                      const agents::ManagerHost& manager_host, AppEvent& event) {
    if (auto* line = event_if<agents::AgentLineArrived>(event)) {
        // The Manager's chats get the first look, by key and generation; a line they do not take
        // goes to the task runs, and the event counts as handled either way.
        if (agents::apply_manager_event(manager, manager_host, line->key, line->generation, line->event))
            return true;
        tasks::on_agent_event(work, host, line->key, line->generation, line->event);
        return true;
    }
    if (auto* reported = event_if<tasks::WorkReported>(event)) {
        tasks::apply_work_report(work, host, std::move(reported->report));
        return true;
    }
    if (auto* read = event_if<tasks::ProjectGitRead>(event)) {
        // A reading that ends after another folder was opened is dropped, yet still reported as
        // handled.
        if (work.project && *work.project == read->project) {
            work.git = read->git;
                tasks::pump_tasks(work, host);
        }
        return true;
    }
    return false;
}

}  // namespace app
