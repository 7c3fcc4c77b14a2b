#include "app/hosts/services.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "plat/open.h"
#include "space/services/detect.h"
#include "space/services/results.h"
#include "space/tasks/handler.h"

namespace app {

namespace {

void show(App& app, const core::Toast& toast) {
    app.project.toasts.push_back({toast.title, toast.detail, static_cast<int>(toast.level)});
}

}  // namespace

services::ServicesHost services_host(App& app) {
    services::ServicesHost host;
    host.project = app.project.open ? app.project.open->folder : std::string();
    host.settings_dir = app.project.settings_dir;
    host.notifier.project = host.project;
    host.notifier.send = [wake = app.wake](services::ServiceEvent event) { return !wake_app(wake, std::move(event)); };
    host.detect = [](std::string_view project) { return services::detect_services(project); };
    // The words the page's own links use.
    host.open_address = [](std::string_view address) -> std::optional<core::Toast> {
        if (!tasks::is_web_address(address))
            return core::Toast{"Not opened", "Only web links (http or https) open in the browser.",
                               core::ToastLevel::Information};
        if (auto opened = plat::open_link(core::LinkUrl{std::string(address)}, std::nullopt); !opened)
            return core::Toast{"The link did not open", std::string(address) + ": " + opened.error(),
                               core::ToastLevel::Error};
        return std::nullopt;
    };
    return host;
}

void apply_service_action(App& app, const services::ServiceAction& action) {
    if (!app.project.open) return;
    for (const core::Toast& toast : services::apply_service_action(app.services.work, action, services_host(app)))
        show(app, toast);
    app.screen.needs_frame = true;
}

void save_services(App& app, const std::vector<std::string>& typed_commands) {
    apply_service_action(app, services::SaveRows{typed_commands});
}

void apply_service_report(App& app, const services::ServiceEvent& event) {
    services::ServicesStore& store = app.services.work.store;
    const services::ServiceEntry* before = store.find(event.id);
    const bool was_running = before && before->state == services::RunState::Running && before->run == event.run;
    if (!services::apply_service_event(store, event.id, event.run, event.event)) return;
    const services::ServiceEntry* entry = store.find(event.id);
    if (!was_running || !entry || entry->state != services::RunState::Exited) return;
    auto& waiting = app.services.bench_waiting;
    if (waiting && waiting->first == event.id) {
        show(app, services::bench_wait_failed_toast(waiting->second));
        waiting.reset();
    }
    if (auto toast = services::service_stopped_toast(entry->record.name, entry->exit_code, std::nullopt))
        show(app, *toast);
}

}  // namespace app
