// The pack server's system side where there is no WSL, and its stop on a
// real process tree.
#include "space/linux/packserver.h"

#include <gtest/gtest.h>

#include "space/linux/features.h"
#include "space/linux/wsl.h"
#include "plat/processes.h"
#include "plat/random.h"

#include <thread>

TEST(PackServerLinux, there_is_no_wsl_to_start_or_check) {
    auto server = pack::start_pack_server();
    ASSERT_FALSE(server);
    EXPECT_EQ(server.error(), "wsl.exe could not be started: this system has no WSL");
    EXPECT_FALSE(pack::pack_is_registered());
    EXPECT_EQ(pack::find_wsl_vm_id(), std::nullopt);
    auto vm = plat::connect_hyperv_socket({}, pack::hyperv_service_id(47390), std::chrono::milliseconds(50));
    ASSERT_FALSE(vm);
    EXPECT_EQ(vm.error(), "not available on this system");
}

namespace {

// How many processes run with exactly this command line.
int running(const std::string& line) {
    // Only an exact match counts, so a shell whose command line merely contains the text is left
    // out.
    int count = 0;
    for (const plat::ProcessEntry& process : plat::list_processes())
        if (plat::process_command_line(process.id) == line) ++count;
    return count;
}

}  // namespace

TEST(PackServerLinux, a_stopped_server_leaves_no_process_of_its_job_behind) {
    std::uint8_t random[4];
    ASSERT_TRUE(plat::fill_random(random));
    // The random digits keep other processes from matching: bytes 0, 1 and 2 give 258 and so
    // "sleep 4258". The leading 4 makes even the shortest sleep, "sleep 40", outlast the waits
    // below.
    const std::string marker = "sleep 4" + std::to_string(random[0] * 65536 + random[1] * 256 + random[2]);
    plat::PipedLaunch launch;
    // The shell puts one sleep in the background and exec turns the shell itself into the other,
    // so two processes share one command line.
    launch.command_line = marker + " & exec " + marker;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    pack::PackServer server;
    server.process = std::move(child->process);
    server.job = std::move(child->job);
    // Waits up to 500 times 10 ms, about 5 seconds, for both to appear.
    for (int i = 0; i < 500 && running(marker) < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(running(marker), 2);  // the server and what it started
    // Ending just the main process would leave the background sleep running, and the count would
    // stay at 1.
    pack::stop_pack_server(std::move(server));
    for (int i = 0; i < 500 && running(marker) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(running(marker), 0);
}
