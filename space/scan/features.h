#pragma once
// The code map's features as the page shows them: each feature's name and
// the state its build has reached.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

enum class FeatureState : std::uint8_t { NotBuilt = 0, Working = 1, NeedsReview = 2, Built = 3 };
// "Not built", "Working", "Needs review", "Built".
std::string_view feature_state_word(FeatureState state);

struct Feature {
    std::string name;
    std::uint32_t key = 0;  // the feature's id on the map
    FeatureState state = FeatureState::NotBuilt;
};

struct FeatureMap {
    std::vector<Feature> features;
    std::uint64_t changes = 0;
    Feature* find(std::uint32_t key);
};

// A build is taken to wait for review only once it has run this long.
inline constexpr auto feature_settle_time = std::chrono::seconds(3);

}  // namespace scan
