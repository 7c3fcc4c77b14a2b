#include "app/hosts/stack.h"

#include <chrono>

#include "app/app.h"
#include "app/project/scanjob.h"
#include "app/project/work.h"
#include "plat/search_path.h"
#include "space/agents/handback.h"
#include "space/scan/install.h"
#include "space/scan/pass.h"
#include "space/scan/platforms.h"
#include "space/scan/probes.h"
#include "space/scan/stackview.h"
#include "space/services/monitor.h"
#include "space/tasks/page.h"
#include "space/views/resources.h"

namespace app {

namespace {

std::optional<std::string> open_folder(const App& app) {
    if (!app.project.open) return std::nullopt;
    return app.project.open->folder;
}

std::vector<std::vector<scan::ToolRequirement>> wants_of(const scan::ScanResult& result) {
    std::vector<std::vector<scan::ToolRequirement>> wants;
    for (const scan::App& a : result.apps) wants.push_back(a.wants);
    return wants;
}

void toast(App& app, std::string title, std::string detail, int level) {
    app.project.toasts.push_back({std::move(title), std::move(detail), level});
    app.project.needs_redraw = true;
}

void redraw(App& app) {
    app.ui.overlay.dirty = true;
    app.screen.needs_frame = true;
}

}  // namespace

float sample_resources_later(App& app) {
    services::ResourceMonitor& monitor = app.services.resources;
    const auto now = services::MonitorClock::now();
    // An App with no channel (a test's) has no one to hand the sample to.
    if (!app.wake.channel) return std::max(0.0f, services::sample_resources(monitor, now));
    // A sample reads every process of the machine, which takes longer than a
    // frame: it is read off the UI thread, and the card shows what it knew.
    if (!monitor.sample_pending && services::sample_due(monitor, now)) {
        const bool memory_known = monitor.machine_memory != 0;
        monitor.sample_pending = agents::try_start_job_thread([wake = app.wake, now, memory_known] {
            const services::ResourceProbe probe = services::system_resource_probe();
            services::Snapshot snapshot = probe.snapshot();
            wake_app(wake, services::ResourcesSampled{now, std::move(snapshot), memory_known ? 0 : probe.machine_memory()});
        });
        if (!monitor.sample_pending) return std::max(0.0f, services::sample_resources(monitor, now));
    }
    if (monitor.sample_pending) return -1;
    return services::seconds_to_next_sample(monitor, now);
}

void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
    services::ResourceMonitor& monitor = app.services.resources;
    const float next = sample_resources_later(app);
    if (next >= 0 && (ctx.repaint_delay < 0 || ctx.repaint_delay > next)) ctx.repaint_delay = next;
    views::ResourcesInputs in;
    in.cpu_known = monitor.cpu_known;
    in.cpu_share = monitor.cpu_share;
    in.memory_used = monitor.memory_in_use;
    in.memory_total = monitor.machine_memory;
    in.processes = monitor.process_count;
    in.background = quorl::theme_marker(1);
    in.stack_button = true;
    tasks::open_card_panel(ctx);
    const views::ResourcesAsk ask = views::resources_card(ctx, in);
    quorl::end_container(ctx);
    if (ask.processes) monitor.window_open = true;
    if (ask.stack) actions.push_back(tasks::page::OpenCard{tasks::kStackCard});
}

void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions) {
    services::processes_window(ctx, app.services.resources, services::MonitorClock::now());
    tasks::PageState& page = app.tasks.page.page.state;
    if (page.open_card != tasks::kStackCard) return;
    scan::StackState& stack = app.stack;
    scan::StackData data;
    data.scan = &stack.scan.result;
    data.choices = stack.scan.platforms;
    data.probe = &stack.runtime_probe;
    data.commands_allowed = !stack.tool_command_running;
    // The probe follows the scan it needs, once that has come, and runs
    // again when a new scan asks for other tools.
    if (stack.scan.result && !stack.runtime_probe.probing &&
        (!stack.runtime_probe.results || wants_of(*stack.scan.result) != stack.probed_wants))
        probe_project_runtimes(app);
    bool open = true;
    scan::StackAsk ask = scan::stack_card(ctx, data, open);
    if (!open) page.open_card = tasks::kNoCard;
    if (ask.platform) actions.push_back(scan::SetPlatform{std::move(*ask.platform)});
    if (ask.run) actions.push_back(scan::RunToolCommand{std::move(*ask.run)});
}

void save_platform_choice(App& app, const scan::PlatformChoice& choice) {
    const std::optional<std::string> folder = open_folder(app);
    if (!folder) return;
    std::vector<scan::PlatformChoice> choices = scan::with_platform_choice(app.stack.scan.platforms, choice);
    if (auto saved = scan::save_platforms(*folder, choices); !saved) {
        toast(app, "The platform was not saved", saved.error(), 4);
        return;
    }
    app.stack.scan.platforms = std::move(choices);
    redraw(app);
}

void probe_project_runtimes(App& app) {
    const std::optional<std::string> folder = open_folder(app);
    scan::StackState& stack = app.stack;
    if (!folder || !stack.scan.result || stack.runtime_probe.probing) return;
    stack.probed_wants = wants_of(*stack.scan.result);
    std::vector<scan::Tool> tools = scan::project_probe_tools(stack.probed_wants);
    stack.runtime_probe.probing = true;
    const WakeHandle wake = app.wake;
    agents::start_job_thread([wake, tools = std::move(tools), project = *folder] {
        scan::run_project_probe(tools, project, 0, [&](scan::ProjectProbeReport report) {
            wake_app(wake, scan::StackJobReport{project, std::move(report)});
        });
    });
    redraw(app);
}

void stack_card_opened(App& app) {
    const std::optional<std::string> folder = open_folder(app);
    if (!folder) return;
    scan::StackState& stack = app.stack;
    // What the card learnt of another project is not this one's.
    const bool fresh = stack.stack_project != *folder;
    if (fresh) {
        stack.stack_project = *folder;
        stack.runtime_probe = {};
        stack.probed_wants.clear();
        stack.tool_command_running = false;
        stack.stack_scan_started = false;
    }
    stack.scan.platforms = scan::read_project_settings(*folder).platforms;
    if (stack.scan.result && !fresh) {
        probe_project_runtimes(app);
        return;
    }
    if (stack.stack_scan_started) return;
    stack.stack_scan_started = true;
    // The scan of the open project runs (or waits) in one place; the card
    // only asks for it when none has come yet.
    if (!stack.scan.result) start_project_scan(app, true, false);
}

void run_tool_command(App& app, const scan::ToolRequirement& need) {
    const std::optional<std::string> folder = open_folder(app);
    scan::StackState& stack = app.stack;
    if (!folder || stack.tool_command_running) return;
    const WakeHandle wake = app.wake;
    scan::InstallHost host;
    host.log = [wake, project = *folder](std::string line) { wake_app(wake, scan::StackJobReport{project, std::move(line)}); };
    host.notice = [wake, project = *folder](scan::InstallNotice notice) {
        wake_app(wake, scan::StackJobReport{project, std::move(notice)});
    };
    host.start_thread = [](std::function<void()> job) { agents::start_job_thread(std::move(job)); };
    if (!scan::run_install_action(need, stack.runtime_probe.installers, plat::refreshed_path(), host)) {
        toast(app, "Nothing to run", "No command installs " + std::string(scan::tool_word(need.tool)) + " here.", 3);
        return;
    }
    stack.tool_command_running = true;
    redraw(app);
}

bool apply_stack_event(App& app, AppEvent& event) {
    if (auto* sampled = event_if<services::ResourcesSampled>(event)) {
        app.services.resources.sample_pending = false;
        services::take_sample(app.services.resources, sampled->asked, std::move(sampled->snapshot), sampled->machine_memory);
        app.ui.overlay.dirty = true;  // the card shows the new numbers
        return true;
    }
    auto* report = event_if<scan::StackJobReport>(event);
    if (!report) return false;
    if (open_folder(app) != report->project) return true;
    scan::StackState& stack = app.stack;
    if (auto* probe = std::get_if<scan::ProjectProbeReport>(&report->report)) {
        stack.runtime_probe.results = std::move(probe->results);
        stack.runtime_probe.installers = std::move(probe->installers);
        stack.runtime_probe.probing = false;
    } else if (auto* line = std::get_if<std::string>(&report->report)) {
        add_work_log(app.project.work_log, std::move(*line));
    } else if (auto* notice = std::get_if<scan::InstallNotice>(&report->report)) {
        stack.tool_command_running = false;
        toast(app, notice->title, notice->detail, notice->failed ? 4 : 2);
        probe_project_runtimes(app);  // what the PATH runs now
    }
    redraw(app);
    return true;
}

}  // namespace app
