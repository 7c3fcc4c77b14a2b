#pragma once
// The status the project page shows beside a tool requirement: the probe's
// answer for that tool judged against the requirement's range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/scan/probes.h"
#include "space/scan/tool.h"

namespace scan {

enum class RuntimeStatus : std::uint8_t {
    Satisfied = 0,  // found, and its version satisfies the range or the range cannot be judged
    Mismatch = 1,   // found, and its version does not satisfy the range
    Missing = 2,    // probed, and no version was found
    NotRead = 3,    // no probe results, or none for this tool
};

struct RequirementStatus {
    RuntimeStatus status = RuntimeStatus::NotRead;
    std::optional<std::string> installed;  // for Satisfied and Mismatch
    friend bool operator==(const RequirementStatus&, const RequirementStatus&) = default;
};

// The first probe result for the requirement's tool decides.
RequirementStatus requirement_status(const ToolRequirement& requirement,
                                     const std::optional<std::vector<ProbeResult>>& probes);

}  // namespace scan
