/*
 * Checks which label and port a service row shows, and which other rows or scan findings want the
 * same port. The helpers build the input: rows with an id, a name, a folder and a command, and one
 * fixed scan result. The service_port tests change a row step by step to show which source of a
 * port wins. The port_sharers and other_port_users tests then work on the labels and ports that
 * the same scan gives those rows.
 */
#include "space/services/ports.h"

#include <gtest/gtest.h>

namespace services {
namespace {

ServiceEntry service(std::uint64_t id, std::string name, std::string dir) {
    ServiceEntry entry;
    entry.id = id;
    entry.record.name = std::move(name);
    entry.record.dir = std::move(dir);
    entry.record.cmd = "npm run dev";
    return entry;
}

// Port 5173 has two users here, Vite and cache, so the scan alone can report a sharer; 8000 has
// one. The user names match the apps: Vite is the framework of the app with the empty folder, and
// api is the folder of the other.
scan::ScanResult scanned() {
    scan::ScanResult result;
    scan::App root;
    root.framework = "Vite";
    scan::App api;
    api.dir = "api";
    result.apps = {root, api};
    result.ports = {{5173, "Vite", "package.json, \"dev\" script", false},
                    {8000, "api", "api/main.py", false},
                    {5173, "cache", "compose.yaml", false}};
    return result;
}

TEST(ServicePort, an_idle_service_shows_the_port_the_scan_expects_and_a_run_its_own) {
    const scan::ScanResult scan = scanned();
    const ProjectPostgres postgres;
    ServiceEntry web = service(1, "Web", "");
    EXPECT_EQ(service_port(web, &scan, postgres).label, "Vite");
    EXPECT_EQ(service_port(web, &scan, postgres).port, 5173);
    EXPECT_EQ(service_port(web, nullptr, postgres).port, std::nullopt) << "no scan yet";
    EXPECT_EQ(service_port(web, nullptr, postgres).label, "Web");

    // The same row now gains stronger sources one after the other: the scan gave 5173, the printed
    // address overrides it with 4000, and once the row is running its known port 4100 overrides
    // both.
    web.url = "http://localhost:4000/";
    EXPECT_EQ(service_port(web, &scan, postgres).port, 4000) << "the address it printed";
    web.state = RunState::Running;
    web.known_port = 4100;
    EXPECT_EQ(service_port(web, &scan, postgres).port, 4100) << "the port it runs on";

    ServiceEntry api = service(2, "Backend", "api");
    EXPECT_EQ(service_port(api, &scan, postgres).label, "api");
    EXPECT_EQ(service_port(api, &scan, postgres).port, 8000);
    api.record.site = true;
    EXPECT_EQ(service_port(api, &scan, postgres).port, std::nullopt) << "a site is served on a port of its own";
    // No scanned app has the folder docs, so the label falls back to the row's own name and there
    // is no port to show.
    ServiceEntry elsewhere = service(3, "Docs", "docs");
    EXPECT_EQ(service_port(elsewhere, &scan, postgres).label, "Docs");
    EXPECT_EQ(service_port(elsewhere, &scan, postgres).port, std::nullopt);
}

TEST(ServicePort, postgres_rows_show_their_own_port_or_that_of_the_projects_url) {
    ProjectPostgres postgres;
    ServiceEntry own = service(1, "Postgres", "");
    own.record.postgres = PostgresSettings{"17.12", "shop", 5433, 0};
    EXPECT_EQ(service_port(own, nullptr, postgres).port, 5433);
    EXPECT_EQ(service_port(own, nullptr, postgres).label, "Postgres");
    // Port 0 stands for no port set, so the result is empty rather than 0.
    own.record.postgres->port = 0;
    EXPECT_EQ(service_port(own, nullptr, postgres).port, std::nullopt);

    ServiceEntry yours = service(2, "Your Postgres", "");
    // Settings left at their defaults make the row take its port from the URL in postgres.yours,
    // which is still empty at this point.
    yours.record.postgres = PostgresSettings{};
    EXPECT_EQ(service_port(yours, nullptr, postgres).port, std::nullopt) << "nothing detected";
    postgres.yours = pg::YoursInfo{"postgres://me:pw@127.0.0.1:5999/shop", pg::YoursInfo::Source::None, "", std::nullopt};
    EXPECT_EQ(service_port(yours, nullptr, postgres).port, 5999);
    postgres.yours->env_url = "postgres://me:pw@localhost/shop";
    EXPECT_EQ(service_port(yours, nullptr, postgres).port, 5432) << "a URL without a port means the default";
}

TEST(PortSharers, the_scan_and_the_other_rows_name_who_else_wants_a_port) {
    const scan::ScanResult scan = scanned();
    struct Case {
        std::uint16_t port;
        std::string_view label;
        std::vector<PortUser> others;
        std::vector<std::string> sharers;
    };
    // Sharers come back sorted and without repeats: on 9000 the rows B, A and A give A, B. A row
    // labelled cache replaces the scan's user of that name, so only its display name Cache is
    // listed.
    const Case cases[] = {
        {5173, "Vite", {}, {"cache"}},
        {8000, "api", {}, {}},                                // the scan knows only this row on it
        {8000, "Backend", {}, {"api"}},                       // the scan's user is another than this row
        {8000, "api", {{"docs", "Docs", 8000}}, {"Docs"}},    // another row on the same port
        {8000, "api", {{"docs", "Docs", 3000}}, {}},
        {5173, "Vite", {{"cache", "Cache", 5173}}, {"Cache"}},  // the row stands for the scan's user
        {9000, "Vite", {{"a", "B", 9000}, {"c", "A", 9000}, {"d", "A", 9000}}, {"A", "B"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(port_sharers(c.port, c.label, &scan, c.others), c.sharers) << c.port << " " << c.label;
    EXPECT_EQ(port_sharers(5173, "Vite", nullptr, {}), std::vector<std::string>{});
}

TEST(PortSharers, other_rows_are_every_row_but_this_one_with_a_port) {
    const scan::ScanResult scan = scanned();
    const ProjectPostgres postgres;
    const std::vector<ServiceEntry> all = {service(1, "Web", ""), service(2, "Backend", "api"), service(3, "Docs", "docs")};
    // Web is left out as the row being asked about and Docs because it has no port, which leaves
    // Backend. Its label is api, the name the scan uses for it.
    const std::vector<PortUser> others = other_port_users(all[0], all, &scan, postgres);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].name, "Backend");
    EXPECT_EQ(others[0].label, "api");
    EXPECT_EQ(others[0].port, 8000);
}

}  // namespace
}  // namespace services
