/*
 * Clears the running flag before handing the scan to code_map_done, whatever the scan holds.
 */
#include "space/tasks/codemapstate.h"

#include "space/tasks/results.h"

namespace tasks {

std::string apply_code_map_done(CodeMapState& state, const CodeMapScan& scan, std::int64_t now) {
    state.running = false;
    return code_map_done(state.board, scan, now);
}

}  // namespace tasks
