#include "plat/hvsocket.h"

#include <gtest/gtest.h>

TEST(HyperVSocketLinux, there_are_none_on_this_system) {
    const plat::Guid vm{0x7e57a100, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    auto stream = plat::connect_hyperv_socket(vm, {}, std::chrono::milliseconds(0));
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error(), "not available on this system");
}
