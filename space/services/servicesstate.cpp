/*
 * Applies what happens to the project's services to the window's state and tells the user through
 * the host's toasts. Requests and finished dependency reads end in a repaint; a report asks for
 * none here. A report is judged against the entry as it stood before the event, because a stop or
 * a moved port shows only in that difference. card_revision folds the same state into one number,
 * which is why a dependency read bumps a counter that it includes.
 */
#include "space/services/servicesstate.h"

#include <utility>

#include "space/pg/url.h"
#include "space/services/pgactions.h"

namespace services {

namespace {

void show(const ServicesHost& host, const core::Toast& toast) {
    if (host.toast) host.toast(toast);
}

// The start took another port than the row's: it is saved, so the
// children started next get the new URL; a .env that names the old one is
// the user's to change, and is said to be.
void postgres_port_moved(ServicesState& state, const ServiceEntry& entry, std::uint16_t old_port,
                         const ServicesHost& host) {
    // Saving comes before the checks below, so the new port is stored even when no URL can be
    // built or parsed. A failed save is shown and does not stop the .env check.
    if (auto problem = save_processes_if_changed(state.work, host.project)) show(host, *problem);
    const PostgresSettings& settings = *entry.record.postgres;
    const auto url = pg_connection_url(state.work.store, entry.id, host.project);
    const auto parsed = url ? pg::parse_pg_url(*url) : std::nullopt;
    if (!parsed) return;
    // Built with the present password and the old port. Whole strings are compared, so a .env that
    // spells the same database another way brings no warning.
    const std::string old_url = pg::connection_url(parsed->password, old_port, settings.db);
    if (pg::env_value(host.project, "DATABASE_URL") == old_url)
        show(host, {"Postgres uses port " + std::to_string(settings.port) + " now",
                    ".env still names port " + std::to_string(old_port) + ": change its DATABASE_URL to the new one.",
                    core::ToastLevel::Warning});
}

void repaint(const ServicesHost& host) {
    if (host.repaint) host.repaint();
}

}  // namespace

void apply_action(ServicesState& state, const ServiceAction& action, const ServicesHost& host) {
    if (host.project.empty()) return;
    for (const core::Toast& toast : apply_service_action(state.work, action, host)) show(host, toast);
    repaint(host);
}

void apply_report(ServicesState& state, const ServiceEvent& event, const ServicesHost& host) {
    ServicesStore& store = state.work.store;
    const ServiceEntry* before = store.find(event.id);
    // Taken before the event is applied, since applying it can change the state. The run must
    // match too, or a late report of an earlier run would pass for this one stopping.
    const bool was_running = before && before->state == RunState::Running && before->run == event.run;
    const std::uint16_t port_before = before && before->record.postgres ? before->record.postgres->port : 0;
    if (!apply_service_event(store, event.id, event.run, event.event)) return;
    const ServiceEntry* entry = store.find(event.id);
    if (const auto* browser = std::get_if<BrowserFailed>(&event.event); browser && was_running && entry &&
                                                                        entry->state == RunState::Running) {
        show(host, core::Toast{entry->static_server ? "The preview was not opened" : "The page was not opened",
                               browser_failed_text(browser->words), core::ToastLevel::Error});
        return;
    }
    if (entry && entry->record.postgres && entry->record.postgres->port != port_before)
        postgres_port_moved(state, *entry, port_before, host);
    // Only the step from running to exited goes on: a repeated exit report finds the entry already
    // exited and brings no second toast.
    if (!was_running || !entry || entry->state != RunState::Exited) return;
    auto& waiting = state.bench_waiting;
    if (waiting && waiting->first == event.id) {
        show(host, bench_wait_failed_toast(waiting->second));
        waiting.reset();
    }
    if (auto toast = service_stopped_toast(entry->record.name, entry->exit_code, std::nullopt)) show(host, *toast);
}

void apply_packages_read(ServicesState& state, PackagesRead read, const ServicesHost& host) {
    AppManagerCard& card = state.card;
    // Cleared ahead of the project check; otherwise a read that ends after a project switch would
    // leave the flag set.
    card.packages_reading = false;
    if (host.project.empty() || read.project != host.project) return;
    card.packages_project = std::move(read.project);
    card.packages = std::move(read.packages);
    card.buckets = group_dependencies_by_item(card.packages);
    ++card.packages_revision;
    repaint(host);
}

std::uint64_t card_revision(const ServicesState& state) {
    const ServicesStore& store = state.work.store;
    std::uint64_t revision = store.changes * 31 + store.entries.size();
    for (const ServiceEntry& entry : store.entries)
    {
        revision = (revision * 31 + entry.run) * 4 + static_cast<std::uint64_t>(entry.state) + (entry.ready ? 8 : 0);
        // The log window and the row's port follow the newest line.
        revision = (revision * 31 + static_cast<std::uint64_t>(entry.log_time * 1000)) * 31 + entry.known_port.value_or(0);
        // The two flags fill the freed low bits: 1 for not answering, 2 for a start problem, 3 for
        // both.
        revision = revision * 4 + (entry.not_answering ? 1 : 0) + (entry.start_problem.empty() ? 0 : 2);
    }
    revision = revision * 2 + (state.work.question ? 1 : 0);
    revision = (revision * 31 + store.items.size()) * 31 + store.caches.size();
    return revision * 31 + state.card.packages_revision;
}

}  // namespace services
