// Linux: Redis added from the App Manager runs the installed redis-server,
// its row turning Ready once the server answers.
#include "space/services/cacherun.h"

#include <gtest/gtest.h>

#include "plat/search_path.h"
#include "space/services/run.h"
#include "space/services/work.h"
#include "tests/core/project_fixture.h"
#include "tests/space/services/pump.h"

namespace {

// Needs a real redis-server on PATH and is skipped without one. Readiness reaches the row only as
// apply_until applies the run's events to the store.
TEST(CacheServiceLinux, added_redis_runs_the_installed_server_and_turns_ready) {
    if (!plat::find_program_on_path("redis-server")) GTEST_SKIP() << "redis-server is not installed";
    ProjectFolder project;
    ServiceEvents events;
    services::ServicesStore store;
    ASSERT_EQ(services::add_cache_service(store, services::CacheKind::Redis, services::system_cache_world()),
              std::nullopt);
    ASSERT_EQ(store.entries.size(), 1u);
    services::ServiceEntry& entry = store.entries[0];
    ASSERT_TRUE(services::start_service(store, entry.id, project.dir(), false, events.notifier(project.dir())));
    // Leaving the Running state ends the wait too, so a server that dies early fails on the next
    // line with its state shown.
    ASSERT_TRUE(events.apply_until(store, [&] { return entry.ready || entry.state != services::RunState::Running; }));
    EXPECT_TRUE(entry.ready) << "the row did not turn Ready; state " << static_cast<int>(entry.state);
    ASSERT_TRUE(entry.known_port);
    services::stop_service_by_id(store, entry.id);
    // This look comes after the stop because Redis can write dump.rdb to its working folder as it
    // shuts down.
    EXPECT_FALSE(project.exists("dump.rdb")) << "it keeps nothing in the project";
}

}  // namespace
