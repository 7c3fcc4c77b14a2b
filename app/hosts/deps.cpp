/*
 * Turns the App Manager's last package read into the dependency feature's declared list and builds
 * the host for its check and its jobs. deps_host refreshes that list first, because the host only
 * points at it, and a later refresh can replace or clear it. Work on other threads reports through
 * wake_app; notices and the rescan request touch App directly.
 */
#include "app/hosts/deps.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/app.h"
#include "app/events.h"
#include "app/uilayer.h"
#include "core/config.h"
#include "core/file.h"
#include "core/link.h"
#include "plat/paths.h"
#include "plat/open.h"
#include "plat/search_path.h"
#include "space/agents/handback.h"

namespace app {

void refresh_declared_packages(App& app) {
    deps::DepsState& state = app.deps;
    const services::AppManagerCard& card = app.services.card;
    // The last check and the update history are the open project's, even
    // when the view stayed open across a switch.
    if (app.project.open) deps::load_dependency_state(state, app.project.open->folder);
    const bool read = app.project.open && card.packages_project == app.project.open->folder;
    // Until the card holds a read of the open project the list is cleared, so that a former
    // project's packages are not taken for this one's.
    if (!read) {
        state.declared.reset();
        return;
    }
    // A list built from revision 3 is kept while the card stays at 3 and built anew when a further
    // read makes it 4.
    if (state.declared && state.declared_revision == card.packages_revision) return;
    std::vector<deps::Declared> declared;
    declared.reserve(card.packages.size());
    for (const services::PackageRef& p : card.packages)
        declared.push_back({p.ecosystem, p.name, p.version, p.manifest, false, false});
    // The bucket's numbers are positions in card.packages. The list above was filled in the same
    // order, so position i is the same package in both.
    for (std::size_t i : card.buckets[services::kNoKindBucket])
        if (i < declared.size()) declared[i].other = true;
    state.declared = std::move(declared);
    state.declared_revision = card.packages_revision;
}

deps::DepsHost deps_host(App& app) {
    refresh_declared_packages(app);
    deps::DepsHost host;
    if (app.project.open) host.project = app.project.open->folder;
    host.declared = app.deps.declared ? &*app.deps.declared : nullptr;
    const WakeHandle wake = app.wake;
    host.post = [wake](deps::Event event) { wake_app(wake, std::move(event)); };
    // Set before the jobs' part below, which copies this function and the project's folder from
    // the host.
    host.start_thread = [](std::function<void()> body) { return agents::try_start_job_thread(std::move(body)); };
    // Where the check asks is config.toml's [dependency_sources], read when the host is built.
    if (auto text = core::read_file(core::config_path(plat::settings_dir()), core::kMaxConfigFileBytes))
        if (auto settings = core::parse_settings(*text)) host.sources = deps::check_sources(settings->dependency_sources);
    host.now_seconds = [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // A clock set before 1970 gives a negative count, which would turn into a huge unsigned
        // number; -5 becomes 0 instead.
        return static_cast<std::uint64_t>(std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count()));
    };
    host.open_link = [&app](std::string link) {
        if (auto opened = plat::open_link(core::LinkUrl{link}, std::nullopt); !opened)
            show_toast(app, "The link did not open", opened.error(), 4);
    };

    host.jobs.run.project = host.project;
    // Wrapped in deps::Event, so the jobs' reports and the check's arrive as one event type.
    host.jobs.run.post = [wake](deps::RunEvent event) { wake_app(wake, deps::Event{std::move(event)}); };
    host.jobs.run.start_thread = host.start_thread;
    host.jobs.run.find_tool = [](const std::string& tool) {
        return plat::find_program_on_path(plat::refreshed_path(), tool);
    };
    host.jobs.run.local_seconds_of_day = deps::run_log_clock;
    host.jobs.notice = [&app](core::Toast toast) {
        show_toast(app, toast.title, toast.detail, static_cast<int>(toast.level));
    };
    // Only raises a flag; no scan starts inside this call.
    host.jobs.rescan = [&app] { app.deps.rescan_wanted = true; };
    host.jobs.now_ms = [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    };
    return host;
}

}  // namespace app
