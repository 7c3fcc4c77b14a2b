#pragma once
// The local Postgres jobs' state: the install's last progress line while it
// runs, the open Postgres dialog and the jobs' cancel flags.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/toast.h"
#include "space/pg/actions.h"
#include "space/pg/events.h"

namespace pg {

struct PgState {
    std::optional<std::string> progress;
    PgDialog dialog;  // at most one Postgres dialog is open
    // The cancel flag of each row's running job, by row id.
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> cancels;
};

// Applies a job's report (the host has checked that its service is still
// there); the toast its end gives, if any.
std::optional<core::Toast> apply_event(PgState& state, const Event& event);

}  // namespace pg
