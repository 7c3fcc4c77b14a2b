// Linux: a cache server added in the App Manager runs the installed server
// as a row of its own and never asks for the Linux pack; without one
// installed, nothing is added and the user is told.
#include "app/pagecards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/dispatch.h"
#include "app/features.h"
#include "core/json.h"
#include "core/path.h"
#include "plat/search_path.h"
#include "space/services/approval.h"
#include "tests/app/opened.h"
#include "tests/plat/env_fixture.h"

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

TEST(AppManagerHostLinux, an_added_redis_runs_the_installed_server_without_the_pack) {
    if (!plat::find_program_on_path("redis-server")) GTEST_SKIP() << "redis-server is not installed";
    Opened o;
    o.open();
    o.act(services::AddCacheServer{services::CacheKind::Redis});
    const auto& store = o.app.services.work.store;
    EXPECT_TRUE(store.caches.empty());
    EXPECT_FALSE(o.app.pack.pending_asking) << "the pack was asked for";
    ASSERT_EQ(store.entries.size(), 1u);
    EXPECT_EQ(store.entries[0].record.name, "Redis");
    EXPECT_NE(store.entries[0].record.cmd.find("redis-server --port "), std::string::npos);
    const core::Json doc = o.processes();
    EXPECT_FALSE(doc.get("caches"));
    // The user's own click made it: after a restart it runs without asking.
    EXPECT_TRUE(services::command_approved(o.app.project.settings_dir, core::path_to_utf8(o.project),
                                           store.entries[0].record.cmd));
}

TEST(AppManagerHostLinux, without_an_installed_server_nothing_is_added_and_the_user_is_told) {
    Opened o;
    o.open();
    ScopedEnv env;
    const fs::path empty = o.project / "no-programs";
    fs::create_directories(empty);
    env.set("PATH", empty.string());
    o.app.project.toasts.clear();
    o.act(services::AddCacheServer{services::CacheKind::Valkey});
    const auto& store = o.app.services.work.store;
    EXPECT_TRUE(store.entries.empty());
    EXPECT_TRUE(store.caches.empty());
    EXPECT_FALSE(o.app.pack.pending_asking);
    ASSERT_EQ(o.app.project.toasts.size(), 1u);
    EXPECT_EQ(o.app.project.toasts[0].title, "Valkey is not installed");
}

}  // namespace
