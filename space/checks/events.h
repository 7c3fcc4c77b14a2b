#pragma once
// What the API checks' background work reports to the window.

#include <cstdint>
#include <string>
#include <variant>

#include "space/checks/results.h"

namespace checks {

struct ChecksDone {
    std::string project;
    std::uint64_t run = 0;
    bool final = false;  // the run has ended; else one step's progress
    ChecksTally tally;
};

using Event = std::variant<ChecksDone>;

}  // namespace checks
