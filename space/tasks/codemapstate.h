#pragma once
// The open project's code map: the board laid out from the last code map
// scan, and whether a scan runs.

#include <cstdint>
#include <string>

#include "space/tasks/board.h"

namespace tasks {

struct CodeMapState {
    BoardState board;
    bool running = false;
};

// A build came back: the board is laid out from its scan (`now` in unix
// seconds) and no build runs. The activity log's line for it.
std::string apply_code_map_done(CodeMapState& state, const CodeMapScan& scan, std::int64_t now);

}  // namespace tasks
