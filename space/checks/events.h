#pragma once
// What the API checks' background work reports to the window.

#include <cstdint>
#include <string>
#include <variant>

#include "space/checks/results.h"
#include "space/checks/runthread.h"

namespace checks {

struct ChecksDone {
    std::string project;
    std::uint64_t run = 0;
    bool final = false;  // the run has ended; else one step's progress
    ChecksTally tally;
};

// One message of bench run `run`.
struct BenchRunEvent {
    std::string project;
    std::uint64_t run = 0;
    RunMessage message;
};

using Event = std::variant<ChecksDone, BenchRunEvent>;

}  // namespace checks
