#pragma once
// Results of the project's jobs for the task page, applied on the UI
// thread: a finished read of its GitHub issues, a new code map.

#include <cstdint>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/tasks/board.h"
#include "space/tasks/cardhost.h"

namespace tasks {

// The read ends and its result becomes what the Issues view shows. A
// failure that comes while the view still waits for its first list is also
// said in a toast; one after a list was shown is left to the view.
std::optional<core::Toast> issues_done(CardModel& cards, IssuesState state);

// Lays the board out again from a new code map scan made at `now` (seconds
// since 1970) and returns the line for the activity log,
// "Code map: {files} files, {imports} links".
std::string code_map_done(BoardState& board, const CodeMapScan& scan, std::int64_t now);

}  // namespace tasks
