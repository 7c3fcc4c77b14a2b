// The pack's stop worker on Windows, run for real with no wsl.exe to find.
#include "space/linux/packthreads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "plat/paths.h"

TEST(PackThreadWindows, a_stop_without_wsl_reports_that_it_could_not_start) {
    const auto empty = std::filesystem::temp_directory_path() / "tessaloo-pack-no-wsl";
    std::filesystem::create_directories(empty);
    const auto old_path = plat::env("PATH");
    // PATH is narrowed to an empty folder for the whole process, so the worker finds no wsl.exe
    // even on a PC that has one.
    plat::set_env("PATH", empty.string());
    // Shared with the worker, which may outlive a failed test.
    struct Received {
        std::mutex lock;
        std::optional<pack::PackResult> result;
    };
    auto received = std::make_shared<Received>();
    pack::PackHost host{[received](pack::PackResult result) {
                            // The result arrives on the worker's thread while the test polls for
                            // it, so both sides take the lock.
                            std::lock_guard hold(received->lock);
                            received->result = std::move(result);
                        },
                        [](pack::FeatureCheck) {}, {}};
    const bool started = pack::start_pack_thread(host, {3, 0});
    std::optional<pack::ServerEvent> event;
    // Waits at most 500 times 10 ms, about 5 seconds. The lock is let go before each sleep, or the
    // worker couldn't deliver its result.
    for (int i = 0; started && i < 500 && !event; ++i) {
        {
            std::lock_guard hold(received->lock);
            if (received->result) event = std::move(std::get<pack::ServerEvent>(*received->result));
        }
        if (!event) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // PATH is put back before the ASSERTs, since a failing one returns at once and would leave the
    // narrowed PATH to later tests.
    plat::set_env("PATH", old_path);
    ASSERT_TRUE(started);
    ASSERT_TRUE(event);
    ASSERT_TRUE(std::holds_alternative<pack::Stopped>(*event));
    EXPECT_EQ(std::get<pack::Stopped>(*event).error, "wsl.exe could not be started");
}
