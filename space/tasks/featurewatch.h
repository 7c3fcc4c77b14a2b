#pragma once
// Once a frame: features being built in a pane move to "Needs review" when
// the pane's work has ended, with a line in the activity log and a notice.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/tasks/taskpage.h"

namespace tasks {

inline constexpr auto feature_output_quiet = std::chrono::seconds(2);
inline constexpr auto feature_save_delay = std::chrono::milliseconds(800);

// What the watch reads of the pane a feature is built in.
struct FeaturePane {
    bool agent = false;      // a coding agent runs in it
    bool working = false;    // the agent works now
    bool attention = false;  // it rang the bell while the user looked elsewhere
    bool exited = false;     // its program has ended
    std::chrono::steady_clock::time_point last_output;
};

struct FeatureWatchHost {
    // The pane of that terminal id; none when it is gone or closing.
    std::function<std::optional<FeaturePane>(std::uint64_t terminal)> pane;
    std::function<void(std::string)> log;  // one line of the activity log
    std::function<void(core::Toast)> toast;
    std::function<void()> repaint;
};

// A pane works while its agent works and has not rung for the user; a
// pane without an agent while its program runs and printed within
// feature_output_quiet.
bool feature_pane_busy(const FeaturePane& pane, std::chrono::steady_clock::time_point now);

void watch_features(TaskPageState& state, std::chrono::steady_clock::time_point now, const FeatureWatchHost& host);

}  // namespace tasks
