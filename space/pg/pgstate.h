#pragma once
// The local Postgres jobs' state: the install's last progress line while it
// runs, the open Postgres dialog and the jobs' cancel flags.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "space/pg/actions.h"
#include "space/pg/events.h"

namespace pg {

struct PgState {
    std::optional<std::string> progress;
    PgDialog dialog;  // at most one Postgres dialog is open
    // The cancel flag of each row's running job, by row id.
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> cancels;
};

}  // namespace pg
