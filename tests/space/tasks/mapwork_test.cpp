// The code map's build and save as the window runs them, over a test host
// whose threads run when the test says so.
#include "space/tasks/mapwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/json.h"
#include "tests/core/project_fixture.h"

namespace {

// Records what the map code asks of its host: thread bodies wait in threads until a test runs
// them, and what a build sends waits in sent until it is applied. The callbacks capture this, so a
// MapHost has to stay alive, at the same address, as long as any host or thread body made from it.
struct MapHost {
    std::vector<std::function<void()>> threads;
    std::vector<tasks::CodeMapDone> sent;
    std::vector<std::string> log;
    std::vector<core::Toast> toasts;
    int frames = 0;
    std::optional<std::string> project;

    tasks::CodeMapHost host() {
        tasks::CodeMapHost h;
        // Copied at the call: changing project later reaches hosts made afterwards, not one handed
        // out before.
        h.project = project;
        h.start_thread = [this](std::function<void()> body) {
            threads.push_back(std::move(body));
            return true;
        };
        h.send = [this](tasks::CodeMapDone done) { sent.push_back(std::move(done)); };
        h.log = [this](std::string line) { log.push_back(std::move(line)); };
        h.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        h.frame = [this] { ++frames; };
        return h;
    }
    // Runs the one build that was started and applies what it sent.
    void finish_build(tasks::CodeMapState& map, tasks::MapSave& pending) {
        // ASSERT leaves this helper alone, so after a failure here the calling test still goes on.
        // Asking for exactly one body also proves that no second thread was started.
        ASSERT_EQ(threads.size(), 1u);
        threads[0]();
        threads.clear();
        ASSERT_EQ(sent.size(), 1u);
        // The host is made anew here, so the result meets the project open now, which may differ
        // from the one open when the build started.
        tasks::apply_code_map_done(map, pending, sent[0], host());
        sent.clear();
    }
};

}  // namespace

TEST(CodeMapWork, a_scan_builds_the_board_and_writes_map_json) {
    ProjectFolder project;
    project.write("src/app.ts", "import { x } from './util'\n");
    project.write("src/util.ts", "export const x = 1\n");
    MapHost h;
    h.project = project.dir();
    tasks::CodeMapState map;
    tasks::MapSave pending;

    tasks::start_code_map_scan(map, h.host());
    tasks::start_code_map_scan(map, h.host());  // one runs: no second thread
    EXPECT_TRUE(map.running);
    EXPECT_EQ(h.threads.size(), 1u);
    EXPECT_EQ(h.log, (std::vector<std::string>{"Code map: scanning"}));

    h.finish_build(map, pending);
    EXPECT_FALSE(map.running);
    EXPECT_EQ(h.log.back(), "Code map: 2 files, 1 link");
    ASSERT_TRUE(pending) << "a finished build is saved at once";
    // Passing the present time is enough: a finished build's save is already due, unlike an
    // edit's, which waits.
    tasks::save_code_map_if_due(map, pending, tasks::MapClock::now(), h.host());
    EXPECT_TRUE(h.toasts.empty());
    EXPECT_FALSE(pending);
    const std::string text = project.read(".tessaloo/map.json");
    auto root = core::json_parse(text);
    // Stops the test before the next line could read through a missing root or version.
    ASSERT_TRUE(root && root->get("version"));
    EXPECT_EQ(root->get("version")->as_int(), 2);
    EXPECT_NE(text.find("\"c:src/app.ts\""), std::string::npos);

    // The next open of the project reads the same board back.
    tasks::MapLoad loaded = tasks::load_code_map(project.dir());
    EXPECT_EQ(loaded.map.cards, map.board.cards);
}

TEST(CodeMapWork, an_edit_is_written_once_its_delay_has_passed) {
    ProjectFolder project;
    MapHost h;
    h.project = project.dir();
    tasks::CodeMapState map;
    tasks::MapSave pending;
    tasks::schedule_code_map_save(pending, h.host());
    EXPECT_EQ(h.frames, 1) << "the frame that waits for the save";
    tasks::save_code_map_if_due(map, pending, tasks::MapClock::now(), h.host());
    EXPECT_FALSE(project.exists(".tessaloo/map.json"));
    // A later time is passed in place of waiting. The call above left pending set, so there is
    // still a save to do, and the file is written even though this map has no cards.
    tasks::save_code_map_if_due(map, pending, tasks::MapClock::now() + std::chrono::seconds(1), h.host());
    EXPECT_TRUE(project.exists(".tessaloo/map.json"));
    EXPECT_FALSE(pending);
}

TEST(CodeMapWork, a_map_of_an_older_layout_is_built_again_when_the_project_opens) {
    ProjectFolder project;
    project.write("main.py", "print(1)\n");
    MapHost h;
    h.project = project.dir();
    tasks::CodeMapState map;
    // start_code_map_scan starts nothing while running is set, yet finish_build below needs one
    // queued thread: the install must not be held back by the former project's build.
    map.running = true;  // a build of the project before
    tasks::MapSave pending = tasks::MapClock::now();
    tasks::MapLoad loaded;
    loaded.map.relayout = true;
    loaded.map.features = {{3, "Search", "", tasks::FeatureStage::Draft}};
    loaded.damaged = "map.json could not be read (its root is not an object); it was kept as map.broken-1.json";
    tasks::install_code_map(map, pending, std::move(loaded), h.host());
    ASSERT_EQ(h.toasts.size(), 1u);
    EXPECT_EQ(h.toasts[0].detail, "map.json could not be read (its root is not an object); it was kept as map.broken-1.json");
    EXPECT_FALSE(pending) << "the save of the project before is not this one's";
    EXPECT_TRUE(map.running);
    h.finish_build(map, pending);
    // main.py cannot supply a feature, so this one comes from the loaded map: a rebuild carries
    // the features over.
    EXPECT_EQ(map.board.features.size(), 1u);
    EXPECT_EQ(map.board.imports.size(), 0u);
    EXPECT_FALSE(map.board.relayout);
}

TEST(CodeMapWork, a_build_for_a_project_no_longer_open_is_dropped) {
    ProjectFolder project;
    ProjectFolder other;
    project.write("src/app.ts", "");
    MapHost h;
    h.project = project.dir();
    tasks::CodeMapState map;
    tasks::MapSave pending;
    tasks::start_code_map_scan(map, h.host());
    h.project = other.dir();  // another project opened meanwhile
    h.finish_build(map, pending);
    // src/app.ts exists, so a result that was applied would have left a card here. With nothing
    // pending either, no later save can write the dropped board.
    EXPECT_TRUE(map.board.cards.empty());
    EXPECT_FALSE(map.board.scanned);
    EXPECT_FALSE(pending);
    EXPECT_FALSE(project.exists(".tessaloo/map.json"));
}
