#pragma once
// The local Postgres jobs' state: the install's last progress line while it runs.

#include <optional>
#include <string>

#include "core/toast.h"
#include "space/pg/events.h"

namespace pg {

struct PgState {
    std::optional<std::string> progress;
};

// Applies a job's report (the host has checked that its service is still
// there); the toast its end gives, if any.
std::optional<core::Toast> apply_event(PgState& state, const Event& event);

}  // namespace pg
