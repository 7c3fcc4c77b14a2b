#include "space/scan/features.h"

namespace scan {

std::string_view feature_state_word(FeatureState state) {
    switch (state) {
    case FeatureState::NotBuilt: return "Not built";
    case FeatureState::Working: return "Working";
    case FeatureState::NeedsReview: return "Needs review";
    case FeatureState::Built: return "Built";
    }
    return "Not built";
}

Feature* FeatureMap::find(std::int32_t key) {
    for (auto& feature : features)
        if (feature.key == key) return &feature;
    return nullptr;
}

std::vector<FeatureChange> watch_feature_runs(FeatureMap& map, std::vector<FeatureRun>& runs,
                                              const std::function<std::optional<bool>(std::uint64_t)>& pane_busy,
                                              std::chrono::steady_clock::time_point now) {
    std::vector<FeatureChange> changes;
    for (FeatureRun& run : runs) {
        const Feature* feature = map.find(run.feature);
        if (!feature || feature->state != FeatureState::Working) continue;
        const std::optional<bool> busy = pane_busy(run.pane);
        if (!busy) {
            changes.push_back({run.feature, FeatureState::NeedsReview, {}});
        } else if (*busy) {
            if (now - run.started >= feature_settle_time) run.stage = 1;
        } else if (run.stage == 1) {
            changes.push_back({run.feature, FeatureState::NeedsReview, {}});
        }
    }
    // The map changes only once the scan is done.
    for (FeatureChange& change : changes) {
        if (Feature* feature = map.find(change.feature)) {
            feature->state = change.state;
            change.name = feature->name;
            ++map.changes;
        }
    }
    return changes;
}

}  // namespace scan
