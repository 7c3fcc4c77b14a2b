#include "plat/threadname.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

TEST(ThreadName, names_the_calling_thread_cut_to_what_linux_keeps) {
    std::string named, cut;
    std::thread([&] {
        char buffer[32] = {};
        plat::name_this_thread("tessaloo-setup");
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        named = buffer;
        plat::name_this_thread("tessaloo-setup-undo");
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        cut = buffer;
    }).join();
    EXPECT_EQ(named, "tessaloo-setup");
    EXPECT_EQ(cut, "tessaloo-setup-");
}
