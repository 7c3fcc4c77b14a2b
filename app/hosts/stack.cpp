/*
 * Draws the resources card, the processes window and the stack card, and builds the host the
 * stack's runtime probe uses. The resources card takes its numbers from the App's monitor, which
 * is sampled on a job thread where possible. Clicks on a card come back as asks, which become page
 * actions or flags for the windows drawn from the same state.
 */
#include "app/hosts/stack.h"

#include <chrono>

#include "app/app.h"
#include "app/project/work.h"
#include "space/agents/handback.h"
#include "space/scan/stackview.h"
#include "space/services/monitor.h"
#include "space/tasks/page.h"
#include "space/views/resources.h"

namespace app {

scan::ScanHost scan_host(App& app) {
    scan::ScanHost host;
    if (app.project.open) {
        host.project = app.project.open->folder;
        host.project_name = app.project.open->name;
    }
    host.can_report = app.wake.channel != nullptr;
    host.start_thread = [](std::function<void()> job) { agents::start_job_thread(std::move(job)); };
    host.try_start_thread = [](std::function<void()> job) { return agents::try_start_job_thread(std::move(job)); };
    host.send = [wake = app.wake](scan::Event event) { return !wake_app(wake, std::move(event)); };
    host.toast = [&app](core::Toast toast) {
        app.project.toasts.push_back(project_toast(std::move(toast)));
        app.project.needs_redraw = true;
    };
    host.log = [&app](std::string line) { app.project.log.push_back(std::move(line)); };
    host.work_log = [&app](std::string line) { add_work_log(app.project.work_log, std::move(line)); };
    host.redraw = [&app] {
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    };
    host.frame = [&app] { app.screen.needs_frame = true; };
    return host;
}

// Returns the seconds until the card needs drawing again, or -1 while a sample is on its way and
// its event will bring the news.
float sample_resources_later(App& app) {
    services::ResourceMonitor& monitor = app.services.resources;
    const auto now = services::MonitorClock::now();
    // An App with no channel (a test's) has no one to hand the sample to.
    if (!app.wake.channel) return std::max(0.0f, services::sample_resources(monitor, now));
    // A sample reads every process of the machine, which takes longer than a
    // frame: it is read off the UI thread, and the card shows what it knew.
    if (!monitor.sample_pending && services::sample_due(monitor, now)) {
        // Read here so the thread gets a plain copy and never touches the monitor, which belongs
        // to the UI thread.
        const bool memory_known = monitor.machine_memory != 0;
        monitor.sample_pending = agents::try_start_job_thread([wake = app.wake, now, memory_known] {
            const services::ResourceProbe probe = services::system_resource_probe();
            services::Snapshot snapshot = probe.snapshot();
            // The machine's total memory is asked for only while the monitor has none; 0 stands
            // for not read this time.
            wake_app(wake, services::ResourcesSampled{now, std::move(snapshot), memory_known ? 0 : probe.machine_memory()});
        });
        // No thread could be started, so the sample is taken here at the cost of a slower frame.
        // Pending is false, so a later call can try a thread again.
        if (!monitor.sample_pending) return std::max(0.0f, services::sample_resources(monitor, now));
    }
    if (monitor.sample_pending) return -1;
    return services::seconds_to_next_sample(monitor, now);
}

void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
    services::ResourceMonitor& monitor = app.services.resources;
    const float next = sample_resources_later(app);
    // Keeps the soonest repaint, a negative delay meaning none is set. With 2 seconds set and 0.5
    // needed it becomes 0.5; with 0.5 set and 2 needed it stays, and a next of -1 changes nothing.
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
    // Closes the panel opened before the card; leaving it out would put whatever is drawn next
    // inside it.
    quorl::end_container(ctx);
    if (ask.processes) monitor.window_open = true;
    if (ask.stack) actions.push_back(tasks::page::OpenCard{tasks::kStackCard});
}

void draw_page_windows(App& app, quorl::Ctx& ctx, tasks::PageActions& actions) {
    // Drawn before the check below, so the processes window does not depend on the stack card
    // being open.
    services::processes_window(ctx, app.services.resources, services::MonitorClock::now());
    tasks::PageState& page = app.tasks.page.page.state;
    if (page.open_card != tasks::kStackCard) return;
    scan::StackState& stack = app.stack;
    scan::StackData data;
    // Data borrows the App's scan result and probe by pointer, so it is built anew for each frame
    // and not kept.
    data.scan = &stack.scan.result;
    data.choices = stack.scan.platforms;
    data.probe = &stack.runtime_probe;
    data.commands_allowed = !stack.tool_command_running;
    // Reached only with the stack card open, so this function starts no probe while the card is
    // closed.
    scan::probe_when_due(stack, scan_host(app));
    bool open = true;
    scan::StackAsk ask = scan::stack_card(ctx, data, open);
    // The card clears open when it is dismissed; forgetting the open card keeps it from being
    // drawn next frame.
    if (!open) page.open_card = tasks::kNoCard;
    if (ask.platform) actions.push_back(tasks::page::SetPlatform{std::move(*ask.platform)});
    if (ask.run) actions.push_back(tasks::page::RunToolCommand{std::move(*ask.run)});
}

}  // namespace app
