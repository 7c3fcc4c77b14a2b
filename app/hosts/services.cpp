#include "app/hosts/services.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "core/overloaded.h"
#include "plat/open.h"
#include "space/services/approval.h"
#include "space/services/detect.h"
#include "space/services/items.h"
#include "space/services/results.h"
#include "space/tasks/handler.h"

namespace app {

namespace {

void show(App& app, const core::Toast& toast) {
    app.project.toasts.push_back({toast.title, toast.detail, static_cast<int>(toast.level)});
}

void save_store(App& app) {
    if (auto problem = services::save_processes_if_changed(app.services.work, app.project.open->folder))
        show(app, *problem);
}

// Opened with the system; the words the page's own links use when it fails.
void open_address(App& app, const std::string& address) {
    if (!tasks::is_web_address(address)) {
        show(app, {"Not opened", "Only web links (http or https) open in the browser.", core::ToastLevel::Information});
    } else if (auto opened = plat::open_link(core::LinkUrl{address}, std::nullopt); !opened) {
        show(app, {"The link did not open", address + ": " + opened.error(), core::ToastLevel::Error});
    }
    app.project.needs_redraw = true;
}

// A site's Preview opens its address once it is served.
void preview_when_served(App& app, const services::StartServiceRow& start) {
    const services::ServiceEntry* entry = app.services.work.store.find(start.id);
    if (!entry || !entry->record.site || entry->state != services::RunState::Running || !entry->url) return;
    if (auto opened = plat::open_link(core::LinkUrl{*entry->url}, std::nullopt); !opened)
        show(app, {"The link did not open", *entry->url + ": " + opened.error(), core::ToastLevel::Error});
}

}  // namespace

services::ServicesHost services_host(App& app) {
    services::ServicesHost host;
    host.project = app.project.open ? app.project.open->folder : std::string();
    host.settings_dir = app.project.settings_dir;
    host.notifier.project = host.project;
    host.notifier.send = [wake = app.wake](services::ServiceEvent event) { return !wake_app(wake, std::move(event)); };
    host.detect = [](std::string_view project) { return services::detect_services(project); };
    return host;
}

void apply_service_action(App& app, const services::ServiceAction& action) {
    // An address opens and a notice shows with or without a project.
    if (const auto* open = std::get_if<services::OpenAddress>(&action)) return open_address(app, open->address);
    if (const auto* not_built = std::get_if<services::NotBuilt>(&action)) {
        show(app, {not_built->name + ": not built yet", not_built->text, core::ToastLevel::Information});
        app.project.needs_redraw = true;
        return;
    }
    if (!app.project.open) return;
    std::visit(core::Overloaded{
                   [&](const services::SaveRows& s) { save_services(app, s.typed_commands); },
                   [&](const services::AddItem& a) {
                       if (static_cast<std::size_t>(a.kind) >= services::kItemKinds) return;
                       services::add_item_kind(app.services.work.store, a.kind);
                       save_store(app);
                   },
                   [&](const services::AddCacheServer& a) {
                       services::add_cache_server(app.services.work.store, a.kind == services::CacheKind::Redis
                                                                                  ? services::CacheKind::Redis
                                                                                  : services::CacheKind::Valkey);
                       save_store(app);
                   },
                   [&](const auto&) {
                       for (const core::Toast& toast :
                            services::apply_service_action(app.services.work, action, services_host(app)))
                           show(app, toast);
                   },
               },
               action);
    if (const auto* start = std::get_if<services::StartServiceRow>(&action)) preview_when_served(app, *start);
    app.screen.needs_frame = true;
}

void save_services(App& app, const std::vector<std::string>& typed_commands) {
    if (!app.project.open) return;
    for (const std::string& command : typed_commands)
        if (auto kept = services::approve_command(app.project.settings_dir, app.project.open->folder, command); !kept)
            show(app, {"The command was not kept as yours", kept.error(), core::ToastLevel::Warning});
    ++app.services.work.store.changes;
    if (auto toast = services::save_processes_if_changed(app.services.work, app.project.open->folder))
        show(app, *toast);
    app.screen.needs_frame = true;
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
