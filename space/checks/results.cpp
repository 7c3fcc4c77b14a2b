/*
 * Turns the tally of a run into one error toast; there is none when no report is wanted or nothing
 * failed, and a single failing flow is enough to raise it.
 */
#include "space/checks/results.h"

namespace checks {

std::optional<core::Toast> checks_done_toast(const ChecksTally& tally, bool report) {
    if (!report || (tally.failing == 0 && tally.flows_failing == 0)) return std::nullopt;
    return core::Toast{"Some API checks fail",
                       "Checks: " + std::to_string(tally.passing) + " passing, " + std::to_string(tally.failing) +
                           " failing. Flows failing: " + std::to_string(tally.flows_failing) +
                           ". The API workbench says why.",
                       core::ToastLevel::Error};
}

}  // namespace checks
