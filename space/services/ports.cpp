/*
 * Works out which port to show for an entry and who else uses it. service_port picks the port from
 * the record, the .env URL, the running state or the scan, and other_port_users applies it to the
 * other entries. port_sharers then merges that list with the scan's own findings, using the label
 * to recognise an entry in the scan and the record's name to show it.
 */
#include "space/services/ports.h"

#include <algorithm>

#include "space/pg/url.h"
#include "space/services/servicetext.h"

namespace services {

namespace {

// Who the scan calls the app in the entry's folder, as its port uses name it.
std::string scan_label(const ServiceEntry& entry, const scan::ScanResult* scan) {
    if (scan)
        for (const scan::App& app : scan->apps) {
            // Apps are matched by folder. An empty folder cannot serve as a name, so the framework
            // or a fixed text stands in for it.
            if (app.dir != entry.record.dir) continue;
            if (!app.dir.empty()) return app.dir;
            return app.framework ? *app.framework : std::string("The project");
        }
    return entry.record.name;
}

std::optional<std::uint16_t> scan_port_of(std::string_view who, const scan::ScanResult* scan) {
    if (scan)
        for (const scan::PortUse& use : scan->ports)
            if (use.who == who) return use.port;
    return std::nullopt;
}

}  // namespace

ServicePort service_port(const ServiceEntry& entry, const scan::ScanResult* scan, const ProjectPostgres& postgres) {
    const ServiceRecord& record = entry.record;
    if (record.postgres && !record.postgres->version.empty()) {
        if (record.postgres->port == 0) return {record.name, std::nullopt};
        return {record.name, record.postgres->port};
    }
    // Without a version the port comes from the .env URL, and a missing or unparsable URL leaves
    // it empty.
    if (record.postgres) {
        ServicePort shown{record.name, std::nullopt};
        if (postgres.yours && postgres.yours->env_url)
            if (auto url = pg::parse_pg_url(*postgres.yours->env_url)) shown.port = url->port;
        return shown;
    }
    ServicePort shown{scan_label(entry, scan), std::nullopt};
    // The known port of a running entry wins over its URL. The scan is asked last, and never for a
    // site.
    if (entry.state == RunState::Running && entry.known_port) shown.port = entry.known_port;
    else if (entry.url) shown.port = shown_port(entry);
    if (!shown.port && !record.site) shown.port = scan_port_of(shown.label, scan);
    return shown;
}

std::vector<std::string> port_sharers(std::uint16_t port, std::string_view label, const scan::ScanResult* scan,
                                      std::span<const PortUser> others) {
    std::vector<std::string> names;
    if (scan) {
        bool labelled = false;
        for (const scan::PortUse& use : scan->ports)
            if (use.port == port) {
                names.push_back(use.who);
                labelled = labelled || use.who == label;
            }
        std::ranges::sort(names);
        names.erase(std::ranges::unique(names).begin(), names.end());
        if (labelled && names.size() < 2) names.clear();
    }
    std::erase(names, std::string(label));
    for (const PortUser& other : others)
        if (other.port == port) {
            // Swaps the scan's label for the entry's name, so one app is not listed twice. For
            // label "web", scan names "api" and "web" first lose "web", then another entry
            // labelled "api" and named "Backend" leaves just "Backend".
            std::erase(names, other.label);
            names.push_back(other.name);
        }
    // The names added above broke the order, and unique only drops neighbours that are equal.
    std::ranges::sort(names);
    names.erase(std::ranges::unique(names).begin(), names.end());
    return names;
}

std::vector<PortUser> other_port_users(const ServiceEntry& entry, std::span<const ServiceEntry> all,
                                       const scan::ScanResult* scan, const ProjectPostgres& postgres) {
    std::vector<PortUser> users;
    for (const ServiceEntry& other : all) {
        if (other.id == entry.id) continue;
        ServicePort shown = service_port(other, scan, postgres);
        // Entries with no port to show are left out, as they cannot clash.
        if (shown.port) users.push_back({std::move(shown.label), other.record.name, *shown.port});
    }
    return users;
}

}  // namespace services
