#include "plat/instance.h"

#include <gtest/gtest.h>

namespace {

TEST(InstanceName, SipHashMatchesAKnownValue) {
    // SipHash-1-3 with zero keys of "abc", as an independent implementation gives it.
    EXPECT_EQ(plat::siphash13("abc", 0, 0), 13851880170939887858ULL);
    EXPECT_EQ(plat::siphash13("abcdefgh", 0, 0), 4574395652268504554ULL);
    EXPECT_EQ(plat::siphash13("tessaloo path that is long enough", 0, 0), 10628336893942040355ULL);
    EXPECT_NE(plat::siphash13("abc", 1, 0), plat::siphash13("abc", 0, 0));
}

TEST(InstanceName, IsTheProgramPrefixAndSixteenHexDigitsOfThePath) {
    std::string a = plat::instance_name_for("/opt/tessaloo/tessaloo");
    ASSERT_EQ(a.size(), 9u + 16u);
    EXPECT_EQ(a.substr(0, 9), "tessaloo-");
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 9), std::string::npos);
    EXPECT_EQ(a, plat::instance_name_for("/opt/tessaloo/tessaloo"));
    EXPECT_NE(a, plat::instance_name_for("/home/me/tessaloo/tessaloo"));
    EXPECT_EQ(plat::instance_name(), plat::instance_name());
}

}  // namespace
