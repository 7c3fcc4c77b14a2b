// Hyper-V sockets on this system: connecting to a virtual machine that does
// not run (or on a system without Hyper-V) fails in words; it never gives a
// stream that leads nowhere.

#include "plat/hvsocket.h"

#include <gtest/gtest.h>

TEST(HyperVSocket, a_machine_that_does_not_run_is_a_failure_in_words) {
    const plat::Guid nobody{0x7e57a100, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    const plat::Guid service{0x00001234, 0xfacb, 0x11e6, {0xbd, 0x58, 0x64, 0x00, 0x6a, 0x79, 0x86, 0xd3}};
    auto stream = plat::connect_hyperv_socket(nobody, service, std::chrono::milliseconds(200));
    ASSERT_FALSE(stream) << "a stream to a machine that does not run";
    const std::string& why = stream.error();
    EXPECT_TRUE(why.starts_with("socket: error ") || why.starts_with("connect: error ")) << why;
}
