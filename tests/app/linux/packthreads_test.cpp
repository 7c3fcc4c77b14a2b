/*
 * Checks that pack threads of kinds 1, 2 and 3 all refuse to start on Linux and leave the channel
 * empty.
 */
#include "app/packthreads.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/wake.h"

TEST(PackThreadLinux, starts_nothing_where_there_is_no_wsl) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [] {});
    app::App app;
    app.wake = channel.wake;
    for (int kind : {1, 2, 3}) EXPECT_FALSE(app::start_pack_thread(app, kind, 7)) << kind;
    EXPECT_FALSE(channel.events.try_receive());
}
