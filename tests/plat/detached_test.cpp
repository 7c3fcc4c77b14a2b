#include "plat/detached.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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
