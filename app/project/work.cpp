#include "app/project/work.h"

#include "app/app.h"
#include "app/hosts/manager.h"
#include "app/hosts/git.h"
#include "app/project/project.h"
#include "core/workspace.h"
#include "plat/search_path.h"
#include "space/agents/crew.h"
#include "space/agents/tools.h"
#include "space/tasks/lifecycle.h"

namespace app {

namespace {

void read_git_later(const WakeHandle& wake, const std::string& folder) {
    // An App with no channel (a test's) has no one to hand the answer to.
    if (!wake.channel) return;
    agents::start_job_thread([wake, folder] { wake_app(wake, tasks::ProjectGitRead{folder, tasks::read_project_git(folder)}); });
}

}  // namespace

void add_work_log(std::vector<std::string>& log, std::string line) {
    log.push_back(std::move(line));
    if (log.size() > kWorkLogLines) log.erase(log.begin());
}

tasks::WorkHost work_host(App& app, Project& project) {
    tasks::WorkHost host;
    host.notice = [&project](agents::JobNotice notice) {
        project.toasts.push_back({std::move(notice.title), std::move(notice.text), static_cast<int>(notice.kind)});
        project.needs_redraw = true;
    };
    host.log = [&app](std::string line) { add_work_log(app.project.work_log, std::move(line)); };
    host.start_thread = [](std::function<void()> body) { agents::start_job_thread(std::move(body)); };
    const WakeHandle wake = app.wake;
    host.post = [wake](tasks::WorkReport report) { wake_app(wake, tasks::WorkReported{std::move(report)}); };
    host.new_sink = [wake] {
        return std::make_shared<agents::AgentEventSink>(
            [wake](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
                wake_app(wake, agents::AgentLineArrived{key, generation, std::move(event)});
            });
    };
    host.now = [] { return core::unix_now(); };
    host.refresh_git = [&app, wake] {
        if (!app.tasks.work.project) return;
        read_git_later(wake, *app.tasks.work.project);
        // The Git panel's status and history, read again by its own job.
        git::refresh_git(app.git, git::GitPanelAction::ReadAgain, git_host(app));
    };
    host.repaint = [&app] { app.screen.needs_frame = true; };
    return host;
}

void close_work(App& app) {
    agents::close_manager_chats(app.manager, manager_host(app));
    for (tasks::TaskRun& run : app.tasks.work.runs)
        if (run.session) agents::close_agent(*run.session);
    for (tasks::ManagerRun& run : app.tasks.work.managers)
        if (run.session) agents::close_agent(*run.session);
    // Which coding agents are installed is the machine's, not the project's.
    tasks::AgentTools tools = std::move(app.tasks.work.tools);
    app.tasks.work = tasks::Work{};
    app.tasks.work.tools = std::move(tools);
    app.project.work_log.clear();
}

void open_work(App& app, Project& project, std::string_view folder, tasks::OpenedWork opened) {
    close_work(app);
    const std::string path(folder);
    tasks::Work& work = app.tasks.work;
    work.project = path;
    work.settings_dir = project.settings_dir;

    work.crew = std::move(opened.crew);
    work.store = std::move(opened.store);
    for (agents::JobNotice& notice : opened.notices)
        project.toasts.push_back({std::move(notice.title), std::move(notice.text), static_cast<int>(notice.kind)});

    const std::string search = plat::refreshed_path();
    work.tools.located[0] = agents::locate_agent_tool(agents::AgentKind::ClaudeCode, search);
    work.tools.located[1] = agents::locate_agent_tool(agents::AgentKind::Codex, search);
    read_git_later(app.wake, path);
}

bool apply_work_event(App& app, Project& project, AppEvent& event) {
    if (auto* line = event_if<agents::AgentLineArrived>(event)) {
        if (agents::apply_manager_event(app.manager, manager_host(app), line->key, line->generation, line->event))
            return true;
        const tasks::WorkHost host = work_host(app, project);
        tasks::on_agent_event(app.tasks.work, host, line->key, line->generation, line->event);
        return true;
    }
    if (auto* reported = event_if<tasks::WorkReported>(event)) {
        const tasks::WorkHost host = work_host(app, project);
        tasks::apply_work_report(app.tasks.work, host, std::move(reported->report));
        return true;
    }
    if (auto* read = event_if<tasks::ProjectGitRead>(event)) {
        if (app.tasks.work.project && *app.tasks.work.project == read->project) {
            app.tasks.work.git = read->git;
            const tasks::WorkHost host = work_host(app, project);
            tasks::pump_tasks(app.tasks.work, host);
        }
        return true;
    }
    return false;
}

}  // namespace app
