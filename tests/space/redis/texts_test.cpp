/*
 * Checks the display texts for expiry times, byte sizes and counts.
 */
#include "space/redis/texts.h"

#include <gtest/gtest.h>

namespace redis {

// Input is in milliseconds, with -1 and -2 as Redis's special answers. 59'001 rounds up to 60 s,
// hence `1m 0s`.
TEST(RedisTexts, ttl_reads_as_expiry_or_rounded_up_duration) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "No expiry"}, {-2, "Gone"},      {0, "0s"},          {1, "1s"},
        {61'000, "1m 1s"}, {3'600'000, "1h 0m"}, {90'000'000, "1d 1h"}, {59'001, "1m 0s"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(ttl_text(ms), text) << ms;
}

// 204'800 / 1024 is 200, shown without a decimal; TB is the last unit, so 2^50 stays `1024 TB`.
TEST(RedisTexts, sizes_take_the_largest_unit_below_1024) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},        {1024, "1.0 KB"},
        {1536, "1.5 KB"},     {204'800, "200 KB"},     {1'572'864, "1.5 MB"},
        {1ull << 50, "1024 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

TEST(RedisTexts, numbers_carry_digit_groups) {
    EXPECT_EQ(number_text(0), "0");
    EXPECT_EQ(number_text(999), "999");
    EXPECT_EQ(number_text(1234), "1,234");
    EXPECT_EQ(number_text(10'000'000), "10,000,000");
}

}  // namespace redis
