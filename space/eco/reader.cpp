/*
 * Each pass reads what the logs gained through one LogReader kept across passes, checks the
 * measures and sends the two together. The last sent status is remembered, so a quiet pass sends
 * nothing. The loop shares only the generation counter with the state it serves, and a changed
 * counter ends it.
 */
#include "space/eco/reader.h"

#include <optional>
#include <thread>
#include <utility>

#include "plat/threadname.h"

namespace eco {

namespace {

bool current(const ReaderSetup& setup) {
    return setup.generation->load() == setup.own_generation && (!setup.still_wanted || setup.still_wanted());
}

}  // namespace

std::uint64_t system_seconds() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

void eco_reader_loop(const ReaderSetup& setup) {
    plat::name_this_thread("eco-read");
    LogReader reader = new_log_reader(setup.project, setup.worktrees, setup.homes);
    std::optional<MeasuresStatus> previous;
    while (current(setup)) {
        const std::uint64_t now = setup.clock ? setup.clock() : system_seconds();
        std::vector<SessionRecord> sessions = read_agent_logs(reader, now);
        MeasuresStatus status = check_measures(setup.project, now, setup.homes);
        std::vector<std::string> notes = std::exchange(reader.notes, {});
        if (!sessions.empty() || !notes.empty() || !previous || *previous != status) {
            // Asked again because the counter may have moved while the logs were read; a stale
            // reader must not send.
            if (!current(setup)) return;
            previous = status;
            if (!setup.send(EcoUpdate{setup.project, std::move(sessions), std::move(status), std::move(notes)})) return;
        }
        const auto until = std::chrono::steady_clock::now() + setup.interval;
        // Sleeping in ticks lets a stop be noticed before the interval is over.
        while (current(setup) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                setup.tick, until - std::chrono::steady_clock::now()));
    }
}

}  // namespace eco
