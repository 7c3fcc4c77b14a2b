#include "space/checks/checksstate.h"

#include <utility>

namespace checks {

std::optional<core::Toast> apply_checks_step(ChecksState& state, std::uint64_t run, bool final, const ChecksTally& tally) {
    if (state.run != run) return std::nullopt;
    state.tally = tally;
    if (!final) return std::nullopt;
    state.run.reset();
    return checks_done_toast(tally, state.report);
}

void reset_bench(ChecksState& state, BenchState bench) {
    if (state.bench_run) state.bench_run->stop->store(true);
    const std::uint64_t last_run_id = state.last_run_id;
    state = ChecksState{};
    state.last_run_id = last_run_id;
    state.bench = std::move(bench);
}

std::optional<core::Toast> apply_event(ChecksState& state, Event& event, const BenchHost& host) {
    if (auto* message = std::get_if<BenchRunEvent>(&event)) {
        if (message->project == host.project) apply_run_message(state, message->run, std::move(message->message), host);
        return std::nullopt;
    }
    const ChecksDone& done = std::get<ChecksDone>(event);
    return apply_checks_step(state, done.run, done.final, done.tally);
}

}  // namespace checks
