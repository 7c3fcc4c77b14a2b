#include "plat/localtime.h"

#include <gtest/gtest.h>

#include "plat/paths.h"

namespace {

// The C library reads TZ again on each call.
struct ZoneScope {
    explicit ZoneScope(const char* zone) : old(plat::env("TZ")) { plat::set_env("TZ", zone); }
    ~ZoneScope() { plat::set_env("TZ", old); }
    std::optional<std::string> old;
};

}  // namespace

TEST(LocalTime, OffsetFollowsTheZoneAndItsSummerTime) {
    {
        ZoneScope utc("UTC0");
        EXPECT_EQ(plat::local_utc_offset(1710498030), 0);
    }
    {
        ZoneScope east("XST-5:30");
        EXPECT_EQ(plat::local_utc_offset(1710498030), 5 * 3600 + 1800);
    }
    {
        // Central Europe: +1 in January, +2 in July.
        ZoneScope europe("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(plat::local_utc_offset(1704067200), 3600);
        EXPECT_EQ(plat::local_utc_offset(1719792000), 7200);
    }
}
