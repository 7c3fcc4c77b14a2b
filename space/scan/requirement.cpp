/*
 * Judges one tool requirement by the first probe result for its tool; without such a result the
 * status is NotRead.
 */
#include "space/scan/requirement.h"

#include "space/scan/version.h"

namespace scan {

RequirementStatus requirement_status(const ToolRequirement& requirement,
                                     const std::optional<std::vector<ProbeResult>>& probes) {
    if (!probes || probes->empty()) return {RuntimeStatus::NotRead, std::nullopt};
    for (const ProbeResult& probe : *probes) {
        if (probe.tool != requirement.tool) continue;
        if (!probe.version) return {RuntimeStatus::Missing, std::nullopt};
        // Only a definite No counts as a mismatch, so a range that can't be judged raises no
        // warning.
        const bool fails = satisfies(requirement.range, *probe.version) == Satisfaction::No;
        return {fails ? RuntimeStatus::Mismatch : RuntimeStatus::Satisfied, *probe.version};
    }
    return {RuntimeStatus::NotRead, std::nullopt};
}

}  // namespace scan
