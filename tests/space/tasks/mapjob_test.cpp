#include "space/tasks/mapjob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "space/tasks/mapfile.h"
#include "tests/core/project_fixture.h"

namespace {

using tasks::MapClock;
using namespace std::chrono_literals;

}  // namespace

TEST(MapJob, ten_quick_edits_give_one_write_after_the_last) {
    std::optional<MapClock::time_point> pending;
    const MapClock::time_point start{};
    int writes = 0;
    const tasks::MapWriter count = [&](const tasks::BoardState&, std::string_view) -> std::expected<void, std::string> {
        ++writes;
        return {};
    };
    const std::optional<std::string> project = "/p";
    tasks::BoardState map;
    for (int i = 0; i < 10; ++i) {
        const MapClock::time_point edit = start + i * 70ms;
        tasks::schedule_map_save(pending, edit);
        EXPECT_FALSE(tasks::save_pending_code_map(pending, edit, map, project, count));
    }
    const MapClock::time_point last = start + 9 * 70ms;
    EXPECT_FALSE(tasks::save_pending_code_map(pending, last + 799ms, map, project, count));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(tasks::save_pending_code_map(pending, last + 800ms, map, project, count));
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(pending);
    EXPECT_FALSE(tasks::save_pending_code_map(pending, last + 5s, map, project, count));
    EXPECT_EQ(writes, 1);
}

TEST(MapJob, a_failed_save_says_so_keeps_the_map_and_is_not_armed_again) {
    ProjectFolder project;
    std::filesystem::create_directories(core::path_from_utf8(project.file(".tessaloo/map.json")));
    project.write(".tessaloo/map.json/inside", "x");  // a folder where the file goes
    tasks::BoardState map;
    map.features = {{7, "Login", "", tasks::FeatureStage::Draft}};
    std::optional<MapClock::time_point> pending;
    const MapClock::time_point now{};
    tasks::schedule_map_save(pending, now);
    const auto toast = tasks::save_pending_code_map(pending, now + 1s, map, project.dir(), tasks::save_code_map);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title, "The code map was not saved");
    EXPECT_TRUE(toast->detail.starts_with(tasks::map_file_path(project.dir()) + ": ")) << toast->detail;
    EXPECT_GT(toast->detail.size(), tasks::map_file_path(project.dir()).size() + 2);
    EXPECT_EQ(toast->level, core::ToastLevel::Error);
    EXPECT_FALSE(pending);
    EXPECT_EQ(map.features.size(), 1u);
}

TEST(MapJob, no_open_project_writes_nothing) {
    std::optional<MapClock::time_point> pending = MapClock::time_point{};
    int writes = 0;
    const tasks::MapWriter count = [&](const tasks::BoardState&, std::string_view) -> std::expected<void, std::string> {
        ++writes;
        return {};
    };
    EXPECT_FALSE(tasks::save_pending_code_map(pending, MapClock::time_point{} + 1s, {}, std::nullopt, count));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(pending);
}

TEST(MapJob, a_second_scan_while_one_runs_starts_no_thread) {
    std::vector<std::function<void()>> threads;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, tasks::CodeMapScan>> posted;
    tasks::MapJobHost host;
    host.start_thread = [&](std::function<void()> body) {
        threads.push_back(std::move(body));
        return true;
    };
    host.post = [&](std::string project, tasks::CodeMapScan scan) { posted.emplace_back(std::move(project), std::move(scan)); };
    host.log = [&](std::string line) { log.push_back(std::move(line)); };

    ProjectFolder project;
    project.write("src/a.ts", "import b from './b'\n");
    project.write("src/b.ts", "");
    bool running = false;
    EXPECT_FALSE(tasks::start_code_map_scan(running, std::nullopt, host));
    EXPECT_TRUE(tasks::start_code_map_scan(running, project.dir(), host));
    EXPECT_FALSE(tasks::start_code_map_scan(running, project.dir(), host));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_TRUE(running);
    EXPECT_EQ(log, (std::vector<std::string>{"Code map: scanning"}));

    threads[0]();  // the thread's body, run here
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, project.dir());
    ASSERT_EQ(posted[0].second.files.size(), 2u);
    EXPECT_EQ(posted[0].second.files[0].path, "src/a.ts");
    EXPECT_EQ(posted[0].second.edges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}}));
}

TEST(MapJob, a_build_without_a_thread_is_told_and_leaves_nothing_running) {
    std::vector<core::Toast> toasts;
    std::vector<std::string> log;
    tasks::MapJobHost host;
    host.start_thread = [](std::function<void()>) { return false; };
    host.post = [](std::string, tasks::CodeMapScan) { ADD_FAILURE() << "nothing ran to post"; };
    host.log = [&](std::string line) { log.push_back(std::move(line)); };
    host.toast = [&](core::Toast toast) { toasts.push_back(std::move(toast)); };

    ProjectFolder project;
    bool running = false;
    EXPECT_FALSE(tasks::start_code_map_scan(running, project.dir(), host));
    EXPECT_FALSE(running) << "a later build may start";
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "The code map was not built");
    EXPECT_EQ(toasts[0].level, core::ToastLevel::Error);
}
