#pragma once
// What the end of an API checks run tells the user.

#include <cstdint>
#include <optional>
#include <string>

#include "core/toast.h"

namespace checks {

// A check, endpoint or flow step passes when its answer's status is 1-399:
// a 4xx says the request was refused or wrong, and 0 that none came.
constexpr bool status_passes(std::uint16_t status) { return status >= 1 && status <= 399; }

struct ChecksTally {
    std::uint64_t passing = 0;
    std::uint64_t failing = 0;
    std::uint64_t flows_failing = 0;
};

// A toast only when something fails and the run asked to report.
std::optional<core::Toast> checks_done_toast(const ChecksTally& tally, bool report);

}  // namespace checks
