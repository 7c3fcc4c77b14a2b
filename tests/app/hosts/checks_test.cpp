// The bench's host over the App's services: which row is the API, what a
// run's start of the API reports back, and which databases it starts first.
#include "app/hosts/checks.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "space/checks/apiservice.h"
#include "space/services/store.h"
#include "tests/app/opened.h"

namespace {

// A row as a user would enter it; the store gives it an id when it is added.
services::ServiceRecord record(std::string name, std::string dir, std::string cmd) {
    services::ServiceRecord r;
    r.name = std::move(name);
    r.dir = std::move(dir);
    r.cmd = std::move(cmd);
    return r;
}

services::ServiceRecord database(std::string version) {
    // The database shares the folder "api" with the API's row, so the folder cannot tell the two
    // apart; the Postgres settings can.
    services::ServiceRecord r = record("db", "api", "docker compose up db");
    r.postgres = services::PostgresSettings{std::move(version), "shop", 5432, 1};
    return r;
}

struct ChecksHostTest : testing::Test {
    test::OpenedApp o;
    void SetUp() override { o.open(); }
    // TearDown also runs after a failed ASSERT, so a service started by a test does not outlive
    // it.
    void TearDown() override { services::stop_all_services(o.app.services.work.store); }
    services::ServicesStore& store() { return o.app.services.work.store; }
};

TEST_F(ChecksHostTest, a_database_row_is_never_the_api) {
    // The id is copied out at once, so nothing depends on the returned entry after the next row is
    // added.
    const std::uint64_t api = services::add_service(store(), record("api", "api", "node server.js")).id;
    services::add_service(store(), database("16"));
    // The route's file lies under "api", which fits both rows.
    const std::vector<scan::Route> routes = {{"GET", "/health", "api/server.js", 1}};
    const std::vector<checks::ServiceView> views = app::bench_services(o.app);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(views[1].postgres);
    const auto chosen = checks::choose_api_service(views, routes);
    ASSERT_TRUE(chosen);
    // The choice is an index into views and not a service id, so it is looked up before comparing.
    EXPECT_EQ(views[*chosen].id, api);
}

TEST_F(ChecksHostTest, an_api_that_did_not_start_is_reported_as_not_started) {
    // Its folder is not there, so the start fails.
    const std::uint64_t api = services::add_service(store(), record("api", "missing", "node server.js")).id;
    const checks::BenchHost host = app::checks_host(o.app);
    ASSERT_TRUE(host.start_service);
    EXPECT_FALSE(host.start_service(api));
    // The state is checked as well as the result, so a failed start cannot leave the row marked as
    // running.
    EXPECT_NE(store().find(api)->state, services::RunState::Running);
}

TEST_F(ChecksHostTest, databases_already_running_are_left_as_they_are) {
    services::ServiceEntry& running = services::add_service(store(), database("16"));
    // Only the state is set; no process is started, so the test needs no Docker.
    running.state = services::RunState::Running;
    const std::uint64_t id = running.id;
    // A restart would give the entry a new run number, so an equal number afterwards shows that it
    // was left alone.
    const std::uint64_t run = running.run;
    const checks::BenchHost host = app::checks_host(o.app);
    ASSERT_TRUE(host.start_databases);
    host.start_databases();
    const services::ServiceEntry* after = store().find(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->run, run) << "the running database was stopped and started again";
    EXPECT_EQ(after->state, services::RunState::Running);
}

}  // namespace
