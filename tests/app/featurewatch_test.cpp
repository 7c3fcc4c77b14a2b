/*
 * Runs the feature watch on an App that has no panes, so both recorded runs count as finished, and
 * checks the log, the toast and the delayed save.
 */
#include "app/featurewatch.h"

#include <gtest/gtest.h>

#include "app/app.h"

TEST(FeatureWatchInApp, a_finished_pane_logs_notices_and_schedules_the_save) {
    app::App app;
    const auto now = std::chrono::steady_clock::now();
    app.feature_map.features = {{"Login", 4, scan::FeatureState::Working}, {"Cart", 5, scan::FeatureState::Built}};
    // The third number ties a run to its feature: 4 is Login, 5 is Cart.
    app.feature_runs = {{now, 77, 4, 0}, {now, 78, 5, 1}};
    app::watch_features(app, now);
    ASSERT_FALSE(app.work_log.empty());
    EXPECT_EQ(app.work_log.back(), "Feature Login: Needs review");
    ASSERT_EQ(app.project.toasts.size(), 1u);
    EXPECT_EQ(app.project.toasts[0], (app::ProjectToast{"Needs review", "Login is ready for your review.", 3}));
    ASSERT_TRUE(app.feature_map_save);
    EXPECT_EQ(*app.feature_map_save, now + app::feature_save_delay);
    EXPECT_EQ(app.feature_map.features[1].state, scan::FeatureState::Built);
    // A second pass must not announce the same finished run again.
    app::watch_features(app, now + std::chrono::seconds(1));
    EXPECT_EQ(app.project.toasts.size(), 1u);
}
