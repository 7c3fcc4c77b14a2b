#pragma once
// The open project's code map: the board laid out from the last code map
// scan, and whether a scan runs.

#include "space/tasks/board.h"

namespace tasks {

struct CodeMapState {
    BoardState board;
    bool running = false;
};

}  // namespace tasks
