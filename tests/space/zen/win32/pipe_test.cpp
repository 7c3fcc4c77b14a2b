#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "plat/paths.h"
#include "plat/zenpipe.h"

// A pipe of our name that another process made first is never served: the
// server refuses to join it rather than read what was meant for someone else.
TEST(ZenNamedPipe, a_second_server_of_the_same_name_is_refused) {
    const std::string suffix = "second-" + std::to_string(plat::own_process_id());
    std::thread first([&] {
        plat::serve_zen_pipe(suffix, [](std::string_view message) { return message != "stop"; });
    });
    for (int i = 0; i < 2000 && plat::zen_pipe_send(suffix, "ready") != plat::ZenSend::Sent; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string problem = plat::serve_zen_pipe(suffix, [](std::string_view) { return false; });
    EXPECT_NE(problem, "");
    for (int i = 0; i < 2000 && plat::zen_pipe_send(suffix, "stop") != plat::ZenSend::Sent; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first.join();
}
