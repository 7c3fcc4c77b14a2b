// The sampler's thread carries its name, so that a profile of the program
// at rest says which thread woke.
#include "space/services/sampler.h"

#include <gtest/gtest.h>

#include "tests/plat/linux/threadname_fixture.h"

TEST(SamplerThread, IsNamedSample) {
    services::SampleWorker worker;
    EXPECT_EQ(name_of_thread_started_by([&](std::function<void()> work) {
                  return worker.run_at(services::MonitorClock::now(), std::move(work));
              }),
              "sample");
}
