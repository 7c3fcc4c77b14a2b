#include "plat/localtime.h"

#include <windows.h>

namespace plat {

std::int64_t local_utc_offset(std::int64_t unix_seconds) {
    (void)unix_seconds;  // the zone's rule for now: the time zone call knows no other moment
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = ::GetTimeZoneInformation(&zone);
    if (kind == TIME_ZONE_ID_INVALID) return 0;
    LONG bias = zone.Bias;  // minutes, UTC = local + bias
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    else if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    return -static_cast<std::int64_t>(bias) * 60;
}

}  // namespace plat
