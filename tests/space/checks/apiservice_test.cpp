// Which service is the API and on which port it answers.
#include "space/checks/apiservice.h"

#include <gtest/gtest.h>

namespace {

using checks::ServiceView;

// The command has a default because a service with a blank one is no candidate, and most cases are
// about the folder instead.
ServiceView service(std::string folder, std::string command = "npm run dev") {
    ServiceView s;
    s.folder = std::move(folder);
    s.command = std::move(command);
    return s;
}
// Choosing a service depends on where the route files lie, so method, path and line are fixed.
scan::Route route(std::string file) { return {"GET", "/x", std::move(file), 1}; }

// The expected choice is an index into services, or nullopt when none qualifies.
struct ChoiceCase {
    const char* name;
    std::vector<ServiceView> services;
    std::vector<scan::Route> routes;
    std::optional<std::size_t> chosen;
};

TEST(ApiService, the_service_holding_the_most_route_files_is_the_api) {
    // The site and the Postgres get the folder that holds all the route files, so they would win
    // on the count if their flags were ignored.
    ServiceView site = service("api");
    site.site = true;
    ServiceView postgres = service("api");
    postgres.postgres = true;
    const std::vector<scan::Route> api_routes = {route("api/src/a.ts"), route("api/src/b.ts"), route("api/c.ts")};
    // In the tie, the root and server each hold all three files, and the deeper folder wins.
    // Without routes a lone service is still chosen, but between two there is no ground to decide.
    // Folders are compared by whole names, so api/ gets nothing from api2/routes.py.
    const std::vector<ChoiceCase> cases = {
        {"routes under api", {service("web"), service("api")}, api_routes, 1},
        {"two services, no routes", {service("web"), service("api")}, {}, std::nullopt},
        {"one service, no routes", {service("web")}, {}, 0},
        {"the deeper folder wins a tie with the root", {service(""), service("server")},
         {route("server/a.py"), route("server/b.py"), route("server/c.py")}, 1},
        {"equal folders: the later one", {service(""), service("")}, api_routes, 1},
        {"a site and the Postgres are never chosen", {site, postgres, service("web")}, api_routes, 2},
        {"only a site", {site}, api_routes, std::nullopt},
        {"a blank command is no candidate", {service("api", "  \t"), service("web")}, api_routes, 1},
        {"backslash folders match slash files", {service("web"), service("api\\")}, api_routes, 1},
        {"api/ does not hold api2/", {service("api/"), service("api2")}, {route("api2/routes.py")}, 1},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(checks::choose_api_service(c.services, c.routes), c.chosen) << c.name;
}

// The field with_scan decides whether a scan is passed at all, which separates a missing scan from
// one that lists no ports.
struct PortCase {
    const char* name;
    bool running;
    std::optional<std::uint16_t> announced;
    std::optional<std::string> url;
    std::string folder;
    std::vector<scan::PortUse> ports;
    bool with_scan;
    std::optional<std::uint16_t> port;
};

TEST(ApiService, the_port_is_announced_then_from_the_address_then_from_the_scan) {
    // An announced port counts only while the service runs, which is why 5173 loses to the
    // address's 3000 once it has ended. A port that cannot be used moves the search on instead of
    // ending it: 70000 is above 65535, the largest 16-bit value, and the scan then has no port to
    // offer. In a scanned port the last field marks a default, and 8080 without the mark beats
    // 3000 with it.
    const std::vector<PortCase> cases = {
        {"announced beats the address", true, 5173, "http://localhost:3000/", "web", {}, false, 5173},
        {"ended: the address", false, 5173, "http://localhost:3000/", "web", {}, false, 3000},
        {"trailing slashes dropped", false, std::nullopt, "http://localhost:3000///", "web", {}, false, 3000},
        {"a plus sign", false, std::nullopt, "http://localhost:+8000", "web", {}, false, 8000},
        {"no port in the address: the scan", false, std::nullopt, "http://localhost", "web",
         {{4000, "web", "", false}}, true, 4000},
        {"too large falls through", false, std::nullopt, "http://localhost:70000", "web", {}, true, std::nullopt},
        {"a lone sign falls through", false, std::nullopt, "http://localhost:+", "web", {}, false, std::nullopt},
        {"the set port beats the default", false, std::nullopt, std::nullopt, "web",
         {{3000, "web", "", true}, {8080, "web", "", false}}, true, 8080},
        {"only the default", false, std::nullopt, std::nullopt, "web", {{3000, "web", "", true}}, true, 3000},
        {"another app's port", false, std::nullopt, std::nullopt, "web", {{3000, "api", "", false}}, true,
         std::nullopt},
        {"the root looks for The project", false, std::nullopt, std::nullopt, "",
         {{9000, "web", "", false}, {5000, "The project", "", false}}, true, 5000},
        {"no scan, no port", false, std::nullopt, std::nullopt, "web", {}, false, std::nullopt},
    };
    for (const PortCase& c : cases) {
        ServiceView s = service(c.folder);
        s.running = c.running;
        s.announced_port = c.announced;
        s.url = c.url;
        scan::ScanResult scan;
        // The scan must list an app in the service's folder, otherwise its ports are not
        // considered, as the next test shows.
        scan.apps.push_back({});
        scan.apps.back().dir = c.folder;
        scan.ports = c.ports;
        EXPECT_EQ(checks::api_port(s, c.with_scan ? &scan : nullptr), c.port) << c.name;
    }
}

TEST(ApiService, a_scan_without_the_services_app_gives_no_port) {
    scan::ScanResult scan;
    // The port names web, but apps is empty, so nothing ties the service's folder to that name.
    scan.ports = {{3000, "web", "", false}};
    EXPECT_EQ(checks::api_port(service("web"), &scan), std::nullopt);
}

}  // namespace
