#include "plat/detached.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the started threads handed back, and a wait for all of them.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<int> values;

    void add(int value) {
        std::lock_guard lock(mutex);
        values.push_back(value);
        arrived.notify_all();
    }
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::minutes(2), [&] { return values.size() >= count; });
    }
};

}  // namespace

// Many threads started and ended close together, as the program's
// watchers, readers and jobs are: each runs once, with its own arguments,
// a value that can only be moved among them.
TEST(DetachedThreads, each_runs_its_work_once_with_its_own_arguments) {
    constexpr int kThreads = 500;
    auto arrivals = std::make_shared<Arrivals>();
    for (int i = 0; i < kThreads; ++i)
        plat::start_detached([](std::shared_ptr<Arrivals> to, std::unique_ptr<int> value) { to->add(*value); }, arrivals,
                             std::make_unique<int>(i));
    ASSERT_TRUE(arrivals->wait_for(kThreads)) << "only " << arrivals->values.size() << " of " << kThreads << " ran";
    std::lock_guard lock(arrivals->mutex);
    std::vector<bool> seen(kThreads, false);
    for (int value : arrivals->values) {
        ASSERT_GE(value, 0);
        ASSERT_LT(value, kThreads);
        EXPECT_FALSE(seen[value]) << value << " ran twice";
        seen[value] = true;
    }
    EXPECT_EQ(arrivals->values.size(), static_cast<std::size_t>(kThreads));
}

// The caller goes on at once while the work waits: a work run on the
// caller's thread would hold it (a click, a reader) for as long as it waits.
TEST(DetachedThreads, the_work_runs_beside_the_caller_which_goes_on_at_once) {
    struct Meeting {
        std::mutex mutex;
        std::condition_variable changed;
        bool caller_went_on = false;
        bool done = false;
        bool met = false;
        std::thread::id ran_on;
    };
    auto meeting = std::make_shared<Meeting>();
    plat::start_detached([](std::shared_ptr<Meeting> m) {
        std::unique_lock lock(m->mutex);
        m->ran_on = std::this_thread::get_id();
        m->met = m->changed.wait_for(lock, std::chrono::seconds(10), [&] { return m->caller_went_on; });
        m->done = true;
        m->changed.notify_all();
    }, meeting);
    {
        std::lock_guard lock(meeting->mutex);
        EXPECT_FALSE(meeting->done) << "the work ran to its end before the call returned";
        meeting->caller_went_on = true;
        meeting->changed.notify_all();
    }
    std::unique_lock lock(meeting->mutex);
    ASSERT_TRUE(meeting->changed.wait_for(lock, std::chrono::minutes(1), [&] { return meeting->done; }));
    EXPECT_TRUE(meeting->met);
    EXPECT_NE(meeting->ran_on, std::this_thread::get_id());
}
