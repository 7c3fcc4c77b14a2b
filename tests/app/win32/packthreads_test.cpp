// The pack's stop worker on Windows, run for real with no wsl.exe to find.
#include "app/packthreads.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/app.h"
#include "app/wake.h"
#include "plat/paths.h"

TEST(PackThreadWindows, a_stop_without_wsl_reports_that_it_could_not_start) {
    const auto empty = std::filesystem::temp_directory_path() / "tessaloo-pack-no-wsl";
    std::filesystem::create_directories(empty);
    const auto old_path = plat::env("PATH");
    plat::set_env("PATH", empty.string());
    auto flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    app.wake = channel.wake;
    const bool started = app::start_pack_thread(app, 3, 0);
    std::optional<pack::ServerEvent> event;
    for (int i = 0; started && i < 500 && !event; ++i) {
        if (auto got = channel.events.try_receive())
            if (auto* done = std::get_if<app::PackJobDone>(&*got)) event = std::move(std::get<pack::ServerEvent>(done->result));
        if (!event) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat::set_env("PATH", old_path);
    ASSERT_TRUE(started);
    ASSERT_TRUE(event);
    ASSERT_TRUE(std::holds_alternative<pack::Stopped>(*event));
    EXPECT_EQ(std::get<pack::Stopped>(*event).error, "wsl.exe could not be started");
}
