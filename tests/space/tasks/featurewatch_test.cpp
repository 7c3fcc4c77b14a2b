/*
 * Checks how the watch decides that a feature's run is over and what it then tells its host. A run
 * names a terminal pane, and each call of watch_features asks the host for that pane: one that is
 * gone or has fallen quiet moves a Working feature to NeedsReview. The change is logged, shown as
 * a toast and put down for a later save. The tests pass the time in themselves, so nothing here
 * waits on a real clock.
 */
#include "space/tasks/featurewatch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// What the watch told the App, and the panes it asks about by terminal id.
struct WatchHost {
    std::map<std::uint64_t, tasks::FeaturePane> panes;
    std::vector<std::string> log;
    std::vector<core::Toast> toasts;
    int repaints = 0;
    // The callbacks write into this WatchHost, so it has to outlive the host it returns. Making a
    // new host for each look loses nothing, as the records stay here.
    tasks::FeatureWatchHost host() {
        tasks::FeatureWatchHost h;
        h.pane = [this](std::uint64_t id) -> std::optional<tasks::FeaturePane> {
            auto found = panes.find(id);
            if (found == panes.end()) return std::nullopt;
            return found->second;
        };
        h.log = [this](std::string line) { log.push_back(std::move(line)); };
        h.toast = [this](core::Toast toast) { toasts.push_back(std::move(toast)); };
        h.repaint = [this] { ++repaints; };
        return h;
    }
};

}  // namespace

// No pane is ever entered, so both terminals count as gone. Login was Working and finishes; Cart
// is already Built and has to stay so, without a toast of its own.
TEST(FeatureWatchInApp, a_finished_pane_logs_notices_and_schedules_the_save) {
    tasks::TaskPageState state;
    WatchHost watch;
    const auto now = std::chrono::steady_clock::now();
    state.feature_map.features = {{"Login", 4, scan::FeatureState::Working}, {"Cart", 5, scan::FeatureState::Built}};
    state.feature_runs = {{now, 77, 4, 0}, {now, 78, 5, 1}};
    tasks::watch_features(state, now, watch.host());
    ASSERT_FALSE(watch.log.empty());
    EXPECT_EQ(watch.log.back(), "Feature Login: Needs review");
    ASSERT_EQ(watch.toasts.size(), 1u);
    EXPECT_EQ(watch.toasts[0], (core::Toast{"Needs review", "Login is ready for your review.", core::ToastLevel::Warning}));
    ASSERT_TRUE(state.feature_map_save);
    // Only the time of the save is set here, counted from the look that saw the change.
    EXPECT_EQ(*state.feature_map_save, now + tasks::feature_save_delay);
    EXPECT_EQ(state.feature_map.features[1].state, scan::FeatureState::Built);
    tasks::watch_features(state, now + std::chrono::seconds(1), watch.host());
    EXPECT_EQ(watch.toasts.size(), 1u);
}

TEST(FeatureWatchPane, an_agent_works_until_it_rings_and_a_program_while_it_prints) {
    const auto now = std::chrono::steady_clock::now();
    struct Case {
        const char* name;
        tasks::FeaturePane pane;
        bool busy;
    };
    // An agent's last output does not count: one still works after an hour of silence. For a
    // program only the output and its end count, and silence of exactly feature_output_quiet is
    // already quiet.
    const Case cases[] = {
        {"agent working", {true, true, false, false, now - std::chrono::hours(1)}, true},
        {"agent working, rang", {true, true, true, false, now}, false},
        {"agent between prompts", {true, false, false, false, now}, false},
        {"program printed just now", {false, false, false, false, now}, true},
        {"program quiet a while", {false, false, false, false, now - tasks::feature_output_quiet}, false},
        {"program ended", {false, false, false, true, now}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(tasks::feature_pane_busy(c.pane, now), c.busy) << c.name;
}

TEST(FeatureWatchPane, a_quiet_terminal_finishes_its_feature_and_a_printing_one_does_not) {
    tasks::TaskPageState state;
    WatchHost watch;
    const auto start = std::chrono::steady_clock::now();
    state.feature_map.features = {{"Login", 4, scan::FeatureState::Working}};
    state.feature_runs = {{start, 77, 4, 0}};
    // Printing at each look: the run goes on past the settle time.
    watch.panes[77] = {false, false, false, false, start};
    for (int second = 0; second <= 5; ++second) {
        const auto now = start + std::chrono::seconds(second);
        // Moving the last output along with the clock keeps the silence at zero at each of the six
        // looks.
        watch.panes[77].last_output = now;
        tasks::watch_features(state, now, watch.host());
    }
    EXPECT_TRUE(watch.log.empty());
    EXPECT_EQ(state.feature_map.features[0].state, scan::FeatureState::Working);
    // Quiet: it needs review at the next look.
    tasks::watch_features(state, start + std::chrono::seconds(5) + tasks::feature_output_quiet, watch.host());
    ASSERT_EQ(watch.log.size(), 1u);
    EXPECT_EQ(watch.log[0], "Feature Login: Needs review");
    EXPECT_EQ(state.feature_map.features[0].state, scan::FeatureState::NeedsReview);
    EXPECT_GT(watch.repaints, 0);
}
