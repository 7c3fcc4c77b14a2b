/*
 * Polls the feature watcher against a hand-made map, list of runs and table of panes. Time is
 * passed in as an offset from the start, so nothing sleeps. The polls of one test share the map
 * and the runs, so what one poll records affects the next.
 */
#include "space/scan/features.h"

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Fixture {
    scan::FeatureMap map;
    std::vector<scan::FeatureRun> runs;
    std::map<std::uint64_t, bool> panes;  // a pane missing here is gone
    Clock::time_point start = Clock::now();

    // One poll. The callback answers nullopt for a pane that is gone, true for one at work and
    // false for an idle one.
    std::vector<scan::FeatureChange> at(Clock::duration since_start) {
        return scan::watch_feature_runs(map, runs, [&](std::uint64_t id) -> std::optional<bool> {
            auto found = panes.find(id);
            if (found == panes.end()) return std::nullopt;
            return found->second;
        }, start + since_start);
    }
};

}  // namespace

TEST(FeatureWatch, a_working_feature_whose_pane_closes_needs_review) {
    Fixture f;
    f.map.features = {{"Login", 1, scan::FeatureState::Working}};
    f.runs = {{f.start, 10, 1, 0}};
    f.panes[10] = true;
    EXPECT_TRUE(f.at(1s).empty());
    f.panes.erase(10);
    auto changes = f.at(2s);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "Login");
    EXPECT_EQ(changes[0].state, scan::FeatureState::NeedsReview);
    EXPECT_EQ(f.map.features[0].state, scan::FeatureState::NeedsReview);
    EXPECT_EQ(f.map.changes, 1u);
    // The change is reported once; a later poll finds the feature already moved on.
    EXPECT_TRUE(f.at(3s).empty());
}

TEST(FeatureWatch, idles_only_after_working_for_three_seconds) {
    Fixture f;
    f.map.features = {{"Cart", 2, scan::FeatureState::Working}};
    f.runs = {{f.start, 11, 2, 0}};
    f.panes[11] = true;
    EXPECT_TRUE(f.at(2s).empty());
    f.panes[11] = false;
    EXPECT_TRUE(f.at(2500ms).empty());  // worked for 2 s only: stays Working
    f.panes[11] = true;
    // Seen working three seconds after the run's start, so the idle answer at 4 s counts.
    EXPECT_TRUE(f.at(3s).empty());
    f.panes[11] = false;
    ASSERT_EQ(f.at(4s).size(), 1u);
}

TEST(FeatureWatch, leaves_features_that_are_not_working_alone) {
    Fixture f;
    f.map.features = {{"A", 1, scan::FeatureState::Built}, {"B", 2, scan::FeatureState::NotBuilt}};
    // No pane is registered, so all three look closed, and feature 3 is not in the map.
    f.runs = {{f.start, 10, 1, 1}, {f.start, 11, 2, 1}, {f.start, 12, 3, 1}};
    EXPECT_TRUE(f.at(10s).empty());
    EXPECT_EQ(f.map.changes, 0u);
}
