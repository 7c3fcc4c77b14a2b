/*
 * Asks of each feature run whether its pane is still busy, and turns each change of state into a
 * log line, a later save of the map and a new frame.
 */
#include "app/featurewatch.h"

#include "app/app.h"
#include "app/work.h"

namespace app {

void watch_features(App& app, std::chrono::steady_clock::time_point now) {
    if (app.feature_runs.empty()) return;
    // Empty means the pane is gone or closing. An agent is busy while it works without wanting
    // attention, a plain shell while it lives and printed under two seconds ago.
    auto busy = [&](std::uint64_t id) -> std::optional<bool> {
        auto index = pane_index(app, id);
        if (!index || app.panes[*index].closing) return std::nullopt;
        const Pane& pane = app.panes[*index];
        if (pane.agent != AgentCode::None) return pane.working && !pane.attention;
        return !pane.exited && now - pane.last_output < feature_output_quiet;
    };
    for (const scan::FeatureChange& change : scan::watch_feature_runs(app.feature_map, app.feature_runs, busy, now)) {
        app.work_log.push_back("Feature " + change.name + ": " + std::string(scan::feature_state_word(change.state)));
        if (app.work_log.size() > kWorkLogLines) app.work_log.erase(app.work_log.begin());
        if (change.state == scan::FeatureState::NeedsReview)
            app.project.toasts.push_back({"Needs review", change.name + " is ready for your review.", 3});
        app.feature_map_save = now + feature_save_delay;
        app.needs_frame = true;
    }
}

}  // namespace app
