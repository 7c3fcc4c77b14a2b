#include "app/pagecards.h"

#include "app/app.h"
#include "app/hosts/resources.h"
#include "app/hosts/scan.h"
#include "space/scan/stackview.h"
#include "space/services/sampling.h"
#include "space/tasks/page.h"
#include "space/views/resources.h"

namespace app {

void draw_resources_card(App& app, quorl::Ctx& ctx, const tasks::CardSetup&, tasks::PageActions& actions) {
    services::ResourceMonitor& monitor = app.services.resources;
    const float next = services::sample_resources_later(monitor, services::MonitorClock::now(), sample_host(app));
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
    scan::probe_when_due(stack, scan_host(app));
    bool open = true;
    scan::StackAsk ask = scan::stack_card(ctx, data, open);
    if (!open) page.open_card = tasks::kNoCard;
    if (ask.platform) actions.push_back(scan::SetPlatform{std::move(*ask.platform)});
    if (ask.run) actions.push_back(scan::RunToolCommand{std::move(*ask.run)});
}

}  // namespace app
