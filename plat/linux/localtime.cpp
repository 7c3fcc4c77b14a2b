#include "plat/localtime.h"

#include <ctime>

namespace plat {

std::int64_t local_utc_offset(std::int64_t unix_seconds) {
    const std::time_t at = static_cast<std::time_t>(unix_seconds);
    ::tzset();  // localtime_r need not read TZ again on its own
    std::tm local{};
    if (!::localtime_r(&at, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace plat
