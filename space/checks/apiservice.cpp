/*
 * Picks the project's API service by counting the scanned routes that lie in each candidate's
 * folder, then works out that service's port from what it announced, its address or the scan, in
 * that order. Neither step keeps state: both only read what they are given. A caller passes the
 * service that choose_api_service picked on to api_port, and must expect either to come back with
 * nothing.
 */
#include "space/checks/apiservice.h"

#include <algorithm>
#include <string_view>


namespace checks {

namespace {

std::string normal_folder(std::string_view folder) {
    std::string out(folder);
    std::replace(out.begin(), out.end(), '\\', '/');
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// The character after the folder must be a slash, so "api" holds "api/users.ts" but not
// "api2/users.ts". An empty folder holds every file.
bool lies_in(std::string_view file, const std::string& folder) {
    if (folder.empty()) return true;
    std::string f(file);
    std::replace(f.begin(), f.end(), '\\', '/');
    return f.size() > folder.size() && f.starts_with(folder) && f[folder.size()] == '/';
}

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// A port written as decimal digits with an optional leading '+'.
std::optional<std::uint16_t> port_text(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // Five digits at most keep the sum at 99999 or below, so it can't overflow before the range
    // test.
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<std::size_t> choose_api_service(std::span<const ServiceView> services,
                                              std::span<const scan::Route> routes) {
    std::optional<std::size_t> best;
    std::size_t best_score = 0, best_length = 0, candidates = 0;
    for (std::size_t i = 0; i < services.size(); ++i) {
        const ServiceView& service = services[i];
        if (blank(service.command) || service.site || service.postgres) continue;
        ++candidates;
        const std::string folder = normal_folder(service.folder);
        const std::size_t score = static_cast<std::size_t>(
            std::count_if(routes.begin(), routes.end(), [&](const scan::Route& r) { return lies_in(r.file, folder); }));
        // With 3 routes under "api", the root service and the "api" one both score 3, and "api"
        // wins by its longer folder. At equal lengths the later service is taken.
        if (!best || score > best_score || (score == best_score && service.folder.size() >= best_length)) {
            best = i;
            best_score = score;
            best_length = service.folder.size();
        }
    }
    // A sole candidate is returned even when it holds no route.
    if (candidates > 1 && best_score == 0) return std::nullopt;
    return best;
}

std::optional<std::uint16_t> api_port(const ServiceView& service, const scan::ScanResult* scan) {
    if (service.running && service.announced_port) return service.announced_port;
    if (service.url) {
        const std::size_t colon = service.url->rfind(':');
        if (colon != std::string::npos) {
            // An address ending in ":5173/" leaves "5173". With no port in it the last colon is
            // the scheme's, port_text refuses what follows, and the scan is asked instead.
            std::string_view rest = std::string_view(*service.url).substr(colon + 1);
            while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
            if (auto port = port_text(rest)) return port;
        }
    }
    if (!scan) return std::nullopt;
    const auto app = std::find_if(scan->apps.begin(), scan->apps.end(),
                                  [&](const scan::App& a) { return a.dir == service.folder; });
    if (app == scan->apps.end()) return std::nullopt;
    const std::string who = !service.folder.empty() ? service.folder : "The project";
    const scan::PortUse* first = nullptr;
    for (const scan::PortUse& use : scan->ports) {
        if (use.who != who) continue;
        // A port that isn't a default wins at once, wherever it stands in the list; the first
        // default is only the fallback.
        if (!use.is_default) return use.port;
        if (!first) first = &use;
    }
    if (first) return first->port;
    return std::nullopt;
}

}  // namespace checks
