// The sampling thread: each job runs once its time has come, a newer job
// takes the place of one still waiting, and the thread ends with its owner.
#include "space/services/sampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using services::MonitorClock;

TEST(SampleWorker, runs_each_job_once_its_time_has_come_on_one_thread) {
    services::SampleWorker worker;
    std::promise<std::pair<MonitorClock::time_point, std::thread::id>> first_ran, second_ran;
    const auto due = MonitorClock::now() + 150ms;
    ASSERT_TRUE(worker.run_at(due, [&] { first_ran.set_value({MonitorClock::now(), std::this_thread::get_id()}); }));
    auto first = first_ran.get_future();
    ASSERT_EQ(first.wait_for(20s), std::future_status::ready);
    const auto [first_at, first_thread] = first.get();
    EXPECT_GE(first_at, due) << "not before its time";
    EXPECT_NE(first_thread, std::this_thread::get_id());

    ASSERT_TRUE(worker.run_at(MonitorClock::now(), [&] { second_ran.set_value({MonitorClock::now(), std::this_thread::get_id()}); }));
    auto second = second_ran.get_future();
    ASSERT_EQ(second.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(second.get().second, first_thread) << "the same thread reads every sample";
}

TEST(SampleWorker, a_newer_job_takes_the_place_of_one_still_waiting) {
    std::atomic<int> late_runs{0};
    std::promise<void> soon_ran;
    {
        services::SampleWorker worker;
        ASSERT_TRUE(worker.run_at(MonitorClock::now() + 1h, [&] { ++late_runs; }));
        ASSERT_TRUE(worker.run_at(MonitorClock::now() + 10ms, [&] { soon_ran.set_value(); }));
        EXPECT_EQ(soon_ran.get_future().wait_for(20s), std::future_status::ready) << "the sooner job waited for the later one";
        ASSERT_TRUE(worker.run_at(MonitorClock::now() + 1h, [&] { ++late_runs; }));
    }  // ends with a job waiting: its thread stops without running it
    EXPECT_EQ(late_runs, 0);
}

}  // namespace
