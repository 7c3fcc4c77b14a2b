// Opening a project starts its background jobs: the scan and the Git watch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/features.h"
#include "tests/app/opened.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

}  // namespace

// Builds a real repository with one commit, opens it, and takes events off the channel by hand
// until both background jobs have reported or the deadline passes. Each event is handed on to
// feature_event, so the scan and Git states checked at the end were reached through the app's own
// event handling.
TEST(ProjectJobs, opening_a_project_scans_it_and_watches_its_repository) {
    GitSandbox box;  // the git settings of a test user
    ScopedEnv env;
    env.set("GH_CONFIG_DIR", box.path("gh-config"));
    env.set("GH_TOKEN", std::nullopt);
    env.set("GITHUB_TOKEN", std::nullopt);
    test::OpenedApp o;
    // The doubled backslash reaches the shell as \n inside single quotes, and printf turns it into
    // a line end. The && chain stops at the first step that fails, so a result of 0 means the
    // commit was made.
    const std::string line = "cd '" + o.folder() +
                             "' && printf '{ \"name\": \"shop\", \"dependencies\": { \"express\": \"4\" } }\\n' > package.json"
                             " && git init -q && git add . && git commit -qm start";
    ASSERT_EQ(std::system(line.c_str()), 0);

    o.open();
    const scan::ScanState& scanned = o.app.stack.scan;
    const git::GitState& git = o.app.git;
    // A copy of the value right after the open, before an event is handled; the two references
    // above follow the state as it changes.
    const std::uint64_t scan = scanned.pending;
    EXPECT_NE(scan, 0u) << "the scan started with the open";
    EXPECT_TRUE(scanned.lists_pending && scanned.routes_pending);

    bool watched = false;
    const auto give_up = Clock::now() + 30s;
    // Both jobs must report, in whichever order they end.
    while ((!watched || scanned.pending != 0) && Clock::now() < give_up) {
        while (auto event = o.channel.events.try_receive()) {
            if (auto* done = app::event_if<git::GitDone>(*event); done && !done->final && done->project == o.folder())
                watched = true;
            app::feature_event(app::feature_table(), o.app, *event);
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(watched) << "the Git watch sent no status";
    EXPECT_EQ(scanned.pending, 0u) << "the scan never finished";
    ASSERT_TRUE(git.status && std::holds_alternative<git::GitStatus>(*git.status));
    EXPECT_EQ(std::get<git::GitStatus>(*git.status).branch, "main");
    EXPECT_FALSE(git.busy) << "the watch's reports end no Git job";
    ASSERT_TRUE(scanned.result);
    ASSERT_FALSE(scanned.result->apps.empty());
    EXPECT_EQ(scanned.result->apps[0].framework, std::optional<std::string>("Express"));
}
