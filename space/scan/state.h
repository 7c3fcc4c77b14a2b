#pragma once
// The project scan as the App keeps it: the last result and when it came.

#include <cstdint>
#include <optional>
#include <vector>

#include "space/scan/result.h"

namespace scan {

struct ScanState {
    std::optional<ScanResult> result;
    std::uint64_t scanned_at = 0;  // seconds since 1970
    std::vector<PlatformChoice> platforms;  // the user's choices in project.json
    bool setup_skipped = false;             // project.json says the set-up was skipped
};

// Stores the result; false (and nothing changes) when it equals the stored
// one.
bool apply_scan(ScanState& state, const ScanResult& result, std::uint64_t now);

}  // namespace scan
