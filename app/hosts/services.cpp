/*
 * Builds the host through which the services page detects services, opens pages and reports back.
 * Thread events use a copy of the wake handle, while toasts and repaints use the App by reference.
 */
#include "app/hosts/services.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "plat/open.h"
#include "space/services/detect.h"
#include "space/services/store.h"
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
    // The notifier carries its own copy of the folder, so its events can be tied to the project
    // they were started for.
    host.notifier.project = host.project;
    host.notifier.send = [wake = app.wake](services::ServiceEvent event) { return !wake_app(wake, std::move(event)); };
    host.detect = [](std::string_view project) { return services::detect_services(project); };
    // The words the page's own links use.
    host.open_address = [](std::string_view address,
                           std::function<void(std::string)> failed) -> std::optional<core::Toast> {
        // Checked before the browser is reached, so any other kind of address ends here with a
        // notice and is not handed to the system.
        if (!tasks::is_web_address(address))
            return core::Toast{"Not opened", "Only web links (http or https) open in the browser.",
                               core::ToastLevel::Information};
        // An error known at once comes back as a toast, while the failed callback is handed on for
        // the opener to use.
        if (auto opened = plat::open_address_in_browser(address, std::move(failed)); !opened)
            return core::Toast{"The page was not opened", services::browser_failed_text(opened.error()),
                               core::ToastLevel::Error};
        // No toast means the opening reported no error.
        return std::nullopt;
    };
    host.open_page = [](const std::string& page, std::function<void(std::string)> failed) {
        return plat::open_page_in_browser(page, std::move(failed));
    };
    host.toast = [&app](const core::Toast& toast) { show(app, toast); };
    host.repaint = [&app] {
        app.ui.overlay.dirty = true;
        app.screen.needs_frame = true;
    };
    return host;
}

}  // namespace app
