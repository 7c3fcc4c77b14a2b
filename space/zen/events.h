#pragma once
// What Zen's background work reports to the window: a line of the Zen pipe,
// and the hook installer's problems.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zen {

// One line of the Zen pipe: a pane reports idle (busy false) or busy, or
// that its agent waits for the user's answer.
struct ZenPipeLine {
    std::uint64_t pane = 0;
    bool busy = false;
    bool needs_you = false;
};
// The agents' settings files that the hook installer could not change, one
// line each ("The hooks were not installed in FILE: REASON").
struct HooksChecked {
    std::vector<std::string> problems;
};

using Event = std::variant<ZenPipeLine, HooksChecked>;

}  // namespace zen
