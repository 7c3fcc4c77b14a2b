// The sampler's thread carries its name, so that a profile of the program
// at rest says which thread woke.
#include "space/services/sampler.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <string>

TEST(SamplerThread, IsNamedSample) {
    services::SampleWorker worker;
    std::mutex mutex;
    std::condition_variable done;
    std::string name;
    ASSERT_TRUE(worker.run_at(services::MonitorClock::now(), [&] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        std::lock_guard lock(mutex);
        name = buffer;
        done.notify_all();
    }));
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return !name.empty(); });
    EXPECT_EQ(name, "sample");
}
