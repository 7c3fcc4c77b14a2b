#include "core/fatal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(FatalDeath, StopsWithTheReportOnStandardError) {
    EXPECT_DEATH(core::fatal("cannot create the window"), "fatal error at .*fatal_test.cpp:[0-9]+:[0-9]+:\ncannot create the window");
}

TEST(FatalDeath, AnUncaughtExceptionGoesThroughTheHandler) {
    EXPECT_DEATH(
        {
            core::route_terminate_to_fatal();
            // Nothing catches on a thread of its own: this is std::terminate's case.
            std::thread([] { throw std::out_of_range("index 9 past the end"); }).join();
        },
        "fatal error at unknown:0:0:\nindex 9 past the end");
}

}  // namespace
