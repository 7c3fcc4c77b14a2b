#include "plat/hvsocket.h"

#include <gtest/gtest.h>

TEST(HyperVSocket, the_connect_limit_is_kept_between_a_millisecond_and_five_minutes) {
    using namespace std::chrono;
    const std::pair<nanoseconds, std::uint32_t> cases[] = {
        {nanoseconds(0), 1},
        {nanoseconds(999'999), 1},  // under a millisecond still waits one
        {nanoseconds(-5), 1},
        {seconds(1) + nanoseconds(999'999), 1000},
        {seconds(2) + milliseconds(500), 2500},
        {seconds(300), 300'000},
        {minutes(10), 300'000},
        {hours(24 * 365), 300'000},
    };
    for (const auto& [timeout, ms] : cases) EXPECT_EQ(plat::hyperv_connect_timeout_ms(timeout), ms) << timeout.count();
}
