/*
 * Runs a pool of three workers through 50 rounds and checks that each round covers four shares
 * once, with every share staying on its own thread, the caller's included.
 */
#include "render/workers.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

TEST(BandWorkers, each_share_runs_once_a_round_on_the_same_thread_every_round) {
    // run_each gives share i to the same thread round after round (the
    // calling thread takes share 0), each once.
    render::BandWorkers workers(3);
    std::vector<std::thread::id> first_round(4);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::thread::id> ran(4);
        std::vector<int> times(4, 0);
        std::mutex mutex;
        workers.run_each([&](std::size_t share) {
            // The four threads share ran and times, so the lock orders their writes; a share of 4
            // or more leaves the callback at the assertion, before it can index past the vectors.
            std::lock_guard lock(mutex);
            ASSERT_LT(share, 4u);
            ran[share] = std::this_thread::get_id();
            ++times[share];
        });
        EXPECT_EQ(times, std::vector<int>(4, 1)) << round;
        EXPECT_EQ(ran[0], std::this_thread::get_id());
        if (round == 0) first_round = ran;
        EXPECT_EQ(ran, first_round) << round;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = i + 1; j < 4; ++j) EXPECT_NE(ran[i], ran[j]);
    }
}
