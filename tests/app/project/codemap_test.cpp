/*
 * Runs the code map's background build against real folders and checks the board, the log, the
 * toasts and .tessaloo/map.json. MapWindow ties the two threads together: the channel's wake-up
 * counts results under a mutex, and apply_next_result() waits for one and applies it on the test's
 * thread. The board changes when that result is applied, and save_code_map_if_due() then writes it
 * at a time the test passes in.
 */
#include "app/project/codemap.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/app.h"
#include "app/project/results.h"
#include "core/file.h"
#include "core/json.h"
#include "tests/app/tempdir.h"

namespace {

// An App with a project open whose wake-ups a test can wait for.
struct MapWindow {
    // The channel's callback uses these three members, so they are declared before it: members are
    // destroyed in reverse order, and the channel goes first.
    std::mutex mutex;
    std::condition_variable woken;
    // A count rather than a flag, so a wake-up that comes before the wait begins is not lost.
    int wakes = 0;
    app::AppChannel channel = app::make_app_channel(std::make_shared<std::atomic<bool>>(false), [this] {
        {
            std::lock_guard lock(mutex);
            ++wakes;
        }
        woken.notify_all();
    });
    app::App app;
    std::string folder;

    explicit MapWindow(std::string project) : folder(std::move(project)) {
        app.wake = channel.wake;
        core::Workspace open;
        open.folder = folder;
        open.name = "shop";
        app.project.open = open;
    }
    // Waits for the build's result and applies it.
    void apply_next_result() {
        // Call this when a result is due, as the wait has no time limit. Each call uses up one
        // wake-up and one event.
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return wakes > 0; });
        --wakes;
        // Released before the result is applied, because a wake-up raised meanwhile needs the same
        // mutex.
        lock.unlock();
        auto event = channel.events.try_receive();
        ASSERT_TRUE(event);
        EXPECT_TRUE(app::apply_result_event(app, *event));
    }
    std::string path(const std::string& relative) const { return folder + "/" + relative; }
};

}  // namespace

TEST(AppCodeMap, a_scan_builds_the_board_and_writes_map_json) {
    TempDir dir;
    MapWindow w(dir.text());
    ASSERT_TRUE(core::write_file_atomic(w.path("src/app.ts"), "import { x } from './util'\n"));
    ASSERT_TRUE(core::write_file_atomic(w.path("src/util.ts"), "export const x = 1\n"));

    app::start_code_map_scan(w.app);
    app::start_code_map_scan(w.app);  // one runs: no second thread
    EXPECT_TRUE(w.app.code_map.running);
    EXPECT_EQ(w.app.project.log, (std::vector<std::string>{"Code map: scanning"}));

    w.apply_next_result();
    EXPECT_FALSE(w.app.code_map.running);
    // The one link is the import in src/app.ts, whose './util' is resolved to src/util.ts.
    EXPECT_EQ(w.app.project.log.back(), "Code map: 2 files, 1 links");
    // A finished scan is due for saving at once, unlike an edit, which has to wait out its delay.
    app::save_code_map_if_due(w.app, std::chrono::steady_clock::now());
    EXPECT_TRUE(w.app.project.toasts.empty());
    auto text = core::read_file(w.path(".tessaloo/map.json"));
    ASSERT_TRUE(text);
    auto root = core::json_parse(*text);
    ASSERT_TRUE(root && root->get("version"));
    EXPECT_EQ(root->get("version")->as_int(), 2);
    EXPECT_NE(text->find("\"c:src/app.ts\""), std::string::npos);

    // The next open of the project reads the same board back.
    tasks::MapLoad loaded = tasks::load_code_map(w.folder);
    EXPECT_EQ(loaded.map.cards, w.app.code_map.board.cards);
    // A second build would have left its own result here.
    EXPECT_FALSE(w.channel.events.try_receive());
}

TEST(AppCodeMap, an_edit_is_written_once_its_delay_has_passed) {
    TempDir dir;
    MapWindow w(dir.text());
    app::schedule_map_save(w.app);
    app::save_code_map_if_due(w.app, std::chrono::steady_clock::now());
    EXPECT_FALSE(std::filesystem::exists(core::path_from_utf8(w.path(".tessaloo/map.json"))));
    // The time is an argument, so the test steps past the delay without sleeping.
    app::save_code_map_if_due(w.app, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    EXPECT_TRUE(std::filesystem::exists(core::path_from_utf8(w.path(".tessaloo/map.json"))));
    EXPECT_FALSE(w.app.tasks.page.feature_map_save);
}

TEST(AppCodeMap, a_map_of_an_older_layout_is_built_again_when_the_project_opens) {
    TempDir dir;
    MapWindow w(dir.text());
    ASSERT_TRUE(core::write_file_atomic(w.path("main.py"), "print(1)\n"));
    tasks::MapLoad loaded;
    // This mark makes install_code_map start a scan by itself. The feature below has no source
    // file behind it, so it must be carried over from the loaded map into the new board.
    loaded.map.relayout = true;
    loaded.map.features = {{3, "Search", "", tasks::FeatureStage::Draft}};
    loaded.damaged = "map.json could not be read (its root is not an object); it was kept as map.broken-1.json";
    app::install_code_map(w.app, std::move(loaded));
    ASSERT_EQ(w.app.project.toasts.size(), 1u);
    EXPECT_EQ(w.app.project.toasts[0].detail, "map.json could not be read (its root is not an object); it was kept as map.broken-1.json");
    EXPECT_TRUE(w.app.code_map.running);
    w.apply_next_result();
    EXPECT_EQ(w.app.code_map.board.features.size(), 1u);
    EXPECT_EQ(w.app.code_map.board.imports.size(), 0u);
    EXPECT_FALSE(w.app.code_map.board.relayout);
}

TEST(AppCodeMap, a_build_for_a_project_no_longer_open_is_dropped) {
    TempDir dir;
    TempDir other;
    MapWindow w(dir.text());
    ASSERT_TRUE(core::write_file_atomic(w.path("src/app.ts"), ""));
    app::start_code_map_scan(w.app);
    // Changed after the build has started and before its result is applied. The event still counts
    // as handled, but its board is dropped and no save is scheduled. w.folder keeps the first
    // project's path, so the last check looks there.
    w.app.project.open->folder = other.text();  // another project opened meanwhile
    w.apply_next_result();
    EXPECT_TRUE(w.app.code_map.board.cards.empty());
    EXPECT_FALSE(w.app.code_map.board.scanned);
    EXPECT_FALSE(w.app.tasks.page.feature_map_save);
    EXPECT_FALSE(std::filesystem::exists(core::path_from_utf8(w.path(".tessaloo/map.json"))));
}
