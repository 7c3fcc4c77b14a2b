#pragma once
// The code map's features and their build states, and the watch that moves
// a feature from "Working" to "Needs review" once the pane building it has
// finished.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

enum class FeatureState : std::uint8_t { NotBuilt = 0, Working = 1, NeedsReview = 2, Built = 3 };
std::string_view feature_state_word(FeatureState state);

struct Feature {
    std::string name;
    std::int32_t key = 0;
    FeatureState state = FeatureState::NotBuilt;
};

struct FeatureMap {
    std::vector<Feature> features;
    std::uint64_t changes = 0;
    Feature* find(std::int32_t key);
};

// A feature handed to a terminal pane to be built.
struct FeatureRun {
    std::chrono::steady_clock::time_point started;
    std::uint64_t pane = 0;  // the pane's terminal id
    std::int32_t feature = 0;
    std::uint8_t stage = 0;  // 1 once the pane was seen working 3 s after the start
};

struct FeatureChange {
    std::int32_t feature = 0;
    FeatureState state = FeatureState::NotBuilt;
    std::string name;
};

inline constexpr auto feature_settle_time = std::chrono::seconds(3);

// `pane_busy` tells whether the pane works now; none when it is gone (or
// closing). Applies the changes to the map and returns them in order.
std::vector<FeatureChange> watch_feature_runs(FeatureMap& map, std::vector<FeatureRun>& runs,
                                              const std::function<std::optional<bool>(std::uint64_t)>& pane_busy,
                                              std::chrono::steady_clock::time_point now);

}  // namespace scan
