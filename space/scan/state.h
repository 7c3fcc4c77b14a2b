#pragma once
// The project scan as the App keeps it: the last result and when it came.

#include <cstdint>
#include <optional>

#include "space/scan/result.h"

namespace scan {

struct ScanState {
    std::optional<ScanResult> result;
    std::uint64_t scanned_at = 0;  // seconds since 1970
};

// Stores the result; false (and nothing changes) when it equals the stored
// one.
bool apply_scan(ScanState& state, const ScanResult& result, std::uint64_t now);

}  // namespace scan
