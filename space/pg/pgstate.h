#pragma once
// The local Postgres jobs' state: the install's last progress line while it runs.

#include <optional>
#include <string>

namespace pg {

struct PgState {
    std::optional<std::string> progress;
};

}  // namespace pg
