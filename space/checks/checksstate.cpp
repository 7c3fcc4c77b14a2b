#include "space/checks/checksstate.h"

namespace checks {

std::optional<core::Toast> apply_checks_step(ChecksState& state, std::uint64_t run, bool final, const ChecksTally& tally) {
    if (state.run != run) return std::nullopt;
    state.tally = tally;
    if (!final) return std::nullopt;
    state.run.reset();
    return checks_done_toast(tally, state.report);
}

std::optional<core::Toast> apply_event(ChecksState& state, const Event& event) {
    const ChecksDone& done = std::get<ChecksDone>(event);
    return apply_checks_step(state, done.run, done.final, done.tally);
}

}  // namespace checks
