#include "app/hosts/license.h"

#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "space/agents/handback.h"
#include "space/license/tab.h"
#include "space/scan/platformchooser.h"

namespace app {

namespace {

// Others use the project over a network when one of its apps is a web app
// or an API, by the user's platform choice where there is one.
bool project_is_served(const App& app) {
    const auto& result = app.stack.scan.result;
    if (!result) return false;
    for (const scan::App& a : result->apps) {
        const scan::Platform platform = scan::chosen_platform(app.stack.scan.platforms, a).value_or(a.platform);
        if (platform == scan::Platform::Web || platform == scan::Platform::Api) return true;
    }
    return false;
}

}  // namespace

license::LicenseHost license_host(App& app) {
    license::LicenseHost host;
    host.try_start_thread = [](std::function<void()> job) { return agents::try_start_job_thread(std::move(job)); };
    host.send = [wake = app.wake](license::Event event) { return !wake_app(wake, std::move(event)); };
    return host;
}

tasks::LicenseTabFeed license_tab_feed(App& app) {
    tasks::LicenseTabFeed feed;
    const license::LicenseReport* report = app.license.report ? &*app.license.report : nullptr;
    const bool served = project_is_served(app);
    feed.draw = [report, served](quorl::Ctx& ctx) { license::license_tab(ctx, report, served); };
    feed.problems = report ? license::risk_package_count(*report, served) : 0;
    feed.revision = app.license.revision * 2 + (served ? 1 : 0);
    return feed;
}

}  // namespace app
