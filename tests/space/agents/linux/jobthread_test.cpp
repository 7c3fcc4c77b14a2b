// Job threads carry a name of their own, so that a profile of the program
// tells them from the UI thread.
#include "space/agents/handback.h"

#include <gtest/gtest.h>

#include "tests/plat/linux/threadname_fixture.h"

TEST(JobThread, IsNamedJob) {
    EXPECT_EQ(name_of_thread_started_by([](std::function<void()> work) { return agents::try_start_job_thread(std::move(work)); }),
              "job");
}
