#pragma once
// A finished read of the project's GitHub issues, applied to the cards on
// the UI thread.

#include <optional>

#include "core/toast.h"
#include "space/tasks/cardhost.h"

namespace tasks {

// The read ends and its result becomes what the Issues view shows. A
// failure that comes while the view still waits for its first list is also
// said in a toast; one after a list was shown is left to the view.
std::optional<core::Toast> issues_done(CardModel& cards, IssuesState state);

}  // namespace tasks
