// Windows: a cache server added in the App Manager is listed for the Linux
// pack to run, saved with its kind, and one more of a kind waits for the pack.
#include "app/pagecards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/features.h"
#include "core/json.h"
#include "tests/app/opened.h"

namespace fs = std::filesystem;

namespace {

struct Opened : test::OpenedApp {
    // Raised by the card as a frame's request, and applied as the frame's are.
    void act(services::ServiceAction action) {
        app.tasks.page.actions.push_back(std::move(action));
        app::dispatch_page_actions(app);
    }
    core::Json processes() const {
        std::ifstream in(project / ".tessaloo" / "processes.json");
        std::stringstream text;
        text << in.rdbuf();
        auto json = core::json_parse(text.str());
        return json ? *json : core::Json{};
    }
};

}  // namespace

TEST(AppManagerHost, an_added_cache_server_is_saved_with_its_kind) {
    Opened o;
    o.open();
    o.act(services::AddCacheServer{services::CacheKind::Valkey});
    const core::Json doc = o.processes();
    const core::Json* caches = doc.get("caches");
    ASSERT_TRUE(caches && caches->is_array());
    ASSERT_EQ(caches->as_array()->size(), 1u);
    const core::Json* kind = caches->as_array()->begin()->get("kind");
    ASSERT_TRUE(kind && kind->is_string());
    EXPECT_EQ(kind->as_string()->view(), "valkey");
}

TEST(AppManagerHost, while_the_pack_is_not_ready_a_second_cache_of_a_kind_only_asks_for_it) {
    Opened o;
    o.open();
    o.act(services::AddCacheServer{services::CacheKind::Redis});
    o.act(services::AddCacheServer{services::CacheKind::Valkey});
    o.act(services::AddCacheServer{services::CacheKind::Redis});
    const auto& caches = o.app.services.work.store.caches;
    ASSERT_EQ(caches.size(), 2u);
    EXPECT_EQ(caches[0].port, 6379);
    EXPECT_EQ(caches[1].port, 6380);  // beside the Redis
    EXPECT_EQ(o.app.pack.pending_asking, "Redis");
}
