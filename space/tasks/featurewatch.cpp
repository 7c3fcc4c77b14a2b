/*
 * Judges from a pane's state whether a build is still at work, hands that answer to
 * scan::watch_feature_runs, and reports each change it returns through the host's callbacks.
 */
#include "space/tasks/featurewatch.h"

namespace tasks {

bool feature_pane_busy(const FeaturePane& pane, std::chrono::steady_clock::time_point now) {
    if (pane.agent) return pane.working && !pane.attention;
    return !pane.exited && now - pane.last_output < feature_output_quiet;
}

void watch_features(TaskPageState& state, std::chrono::steady_clock::time_point now, const FeatureWatchHost& host) {
    if (state.feature_runs.empty()) return;
    auto busy = [&](std::uint64_t id) -> std::optional<bool> {
        const std::optional<FeaturePane> pane = host.pane(id);
        // None tells the watcher that the pane is gone, which is not the same answer as a quiet
        // pane.
        if (!pane) return std::nullopt;
        return feature_pane_busy(*pane, now);
    };
    for (const scan::FeatureChange& change : scan::watch_feature_runs(state.feature_map, state.feature_runs, busy, now)) {
        host.log("Feature " + change.name + ": " + std::string(scan::feature_state_word(change.state)));
        if (change.state == scan::FeatureState::NeedsReview)
            host.toast({"Needs review", change.name + " is ready for your review.", core::ToastLevel::Warning});
        // Each change moves the save to 800 ms from now, so changes close together share one.
        state.feature_map_save = now + feature_save_delay;
        host.repaint();
    }
}

}  // namespace tasks
