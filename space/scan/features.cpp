/*
 * Words a feature's build state for the page and looks features up by key.
 */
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

// The result points into the vector, so adding or removing features can invalidate it.
Feature* FeatureMap::find(std::uint32_t key) {
    for (auto& feature : features)
        if (feature.key == key) return &feature;
    return nullptr;
}

}  // namespace scan
