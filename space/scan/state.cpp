#include "space/scan/state.h"

namespace scan {

namespace {

// Where a result came from is not what it found.
bool same_findings(const ScanResult& a, const ScanResult& b) {
    ScanResult left = a, right = b;
    left.from_cache = right.from_cache = false;
    return left == right;
}

}  // namespace

bool apply_scan(ScanState& state, const ScanResult& result, std::uint64_t now) {
    if (state.result && same_findings(*state.result, result)) return false;
    state.result = result;
    state.scanned_at = now;
    return true;
}

}  // namespace scan
