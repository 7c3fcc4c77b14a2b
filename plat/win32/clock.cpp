#include "plat/clock.h"

#include <windows.h>

namespace plat {

// The zone's rule for now; the bias is minutes west of UTC.
std::int64_t local_utc_offset(std::uint64_t) {
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    if (kind == TIME_ZONE_ID_INVALID) return 0;
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    return -static_cast<std::int64_t>(bias) * 60;
}

}  // namespace plat
