#pragma once
// The database feature's state: the editor's install as its jobs leave it.

#include <optional>

#include "core/toast.h"
#include "space/db/events.h"
#include "space/db/results.h"

namespace db {

struct DbState {
    EditorInstall editor;
};

// Applies an editor job's report; the toast it gives, if any.
std::optional<core::Toast> apply_event(DbState& state, const Event& event);

}  // namespace db
