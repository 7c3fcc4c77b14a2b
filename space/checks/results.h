#pragma once
// What the end of an API checks run tells the user.

#include <cstdint>
#include <optional>
#include <string>

#include "core/toast.h"

namespace checks {

struct ChecksTally {
    std::uint64_t passing = 0;
    std::uint64_t failing = 0;
    std::uint64_t flows_failing = 0;
};

// A toast only when something fails and the run asked to report.
std::optional<core::Toast> checks_done_toast(const ChecksTally& tally, bool report);

}  // namespace checks
