#pragma once
// The local time zone's distance from UTC.

#include <cstdint>

namespace plat {

// Seconds to add to a UTC time to get the local wall clock at that time
// (daylight saving included where the system knows it); 0 when unknown.
std::int64_t local_utc_offset(std::int64_t unix_seconds);

}  // namespace plat
