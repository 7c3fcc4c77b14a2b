#pragma once
// The local time zone: how far local time stands from UTC at a moment, so
// that "today" and "overdue" follow the user's calendar.

#include <cstdint>

namespace plat {

// Seconds east of UTC at `unix_seconds` (negative west of it).
std::int64_t local_utc_offset(std::uint64_t unix_seconds);

}  // namespace plat
