#include "plat/clock.h"

#include <ctime>

namespace plat {

std::int64_t local_utc_offset(std::uint64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace plat
