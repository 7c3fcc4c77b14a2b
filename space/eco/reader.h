#pragma once
// The `eco-read` thread: while Eco Mode is on it polls the agents' logs and
// the measures, and hands an update to the UI thread when a log grew or the
// status changed (always on its first poll). It ends within one tick of its
// generation going stale.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "space/eco/logreader.h"
#include "space/eco/state.h"

namespace eco {

struct ReaderSetup {
    std::string project;
    std::string worktrees;
    AgentHomes homes;
    std::shared_ptr<std::atomic<std::uint64_t>> generation;
    std::uint64_t own_generation = 0;
    // Another stop the host keeps (the workspace's generation); may be null.
    std::function<bool()> still_wanted;
    // Hands an update to the UI thread; false when it can no longer be delivered.
    std::function<bool(EcoUpdate)> send;
    std::function<std::uint64_t()> clock;  // seconds since 1970
    std::chrono::milliseconds interval{5000};
    std::chrono::milliseconds tick{200};
};

// The thread's body: returns when its generation is stale or the send fails.
void eco_reader_loop(const ReaderSetup& setup);

// Seconds since 1970 from the system clock; 0 when it reads earlier.
std::uint64_t system_seconds();

}  // namespace eco
