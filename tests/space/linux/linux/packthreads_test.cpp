/*
 * Checks that without WSL start_pack_thread refuses kinds 1, 2 and 3, and that neither reporting
 * callback has been called.
 */
#include "space/linux/packthreads.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(PackThreadLinux, starts_nothing_where_there_is_no_wsl) {
    std::atomic<int> reports = 0;
    pack::PackHost host{[&](pack::PackResult) { ++reports; }, [&](pack::FeatureCheck) { ++reports; }, {}};
    for (int kind : {1, 2, 3}) EXPECT_FALSE(pack::start_pack_thread(host, {kind, 7})) << kind;
    EXPECT_FALSE(reports.load());
}
