// The local time zone on this system: seconds east of UTC now, as the
// system's own conversion of this moment to local time gives them.

#include "plat/clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <ctime>

namespace {

std::int64_t seconds_of(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return static_cast<std::int64_t>((std::uint64_t{file.dwHighDateTime} << 32 | file.dwLowDateTime) / 10'000'000);
}

}  // namespace

TEST(LocalTimeWindows, the_offset_is_local_time_less_utc_now) {
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    const std::int64_t expected = seconds_of(local) - seconds_of(utc);
    const std::int64_t offset = plat::local_utc_offset(static_cast<std::uint64_t>(std::time(nullptr)));
    EXPECT_EQ(offset, expected);
    EXPECT_EQ(offset % 60, 0);
    EXPECT_LE(offset < 0 ? -offset : offset, 14 * 3600) << "no zone lies further from UTC";
}
