// Job threads carry a name of their own, so that a profile of the program
// tells them from the UI thread.
#include "space/agents/handback.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <string>

TEST(JobThread, IsNamedJob) {
    std::mutex mutex;
    std::condition_variable done;
    std::string name;
    ASSERT_TRUE(agents::try_start_job_thread([&] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        std::lock_guard lock(mutex);
        name = buffer;
        done.notify_all();
    }));
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return !name.empty(); });
    EXPECT_EQ(name, "job");
}
