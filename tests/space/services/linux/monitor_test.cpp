// The resource monitor against real children of this test program: a busy
// one shows its CPU share, one that holds memory shows that memory.

#include "space/services/monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "plat/paths.h"
#include "plat/piped.h"
#include "plat/processes.h"

namespace {

using Clock = std::chrono::steady_clock;

// The id of this program's child whose command line is `line`, once it runs.
std::optional<std::uint32_t> child_with_line(const std::string& line) {
    const std::uint32_t own = plat::own_process_id();
    for (const plat::ProcessEntry& p : plat::list_processes())
        if (p.parent_id == own && plat::process_command_line(p.id) == line) return p.id;
    return std::nullopt;
}

// Waits for `ready` to hold, polling; false when it never does in a minute.
template <class Ready>
bool wait_for(Ready ready) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks only
    }
    return true;
}

const services::ProcessRow* row_of(const services::ResourceMonitor& monitor, std::uint32_t id) {
    for (const auto& row : monitor.rows)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

TEST(ResourceMonitorLinux, a_busy_childs_share_matches_its_own_processor_time) {
    plat::PipedLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", "while :; do :; done", "monitor-busy-child"};
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    std::optional<std::uint32_t> id;
    ASSERT_TRUE(wait_for([&] { return (id = child_with_line("/bin/sh -c while :; do :; done monitor-busy-child")); }));

    services::ResourceMonitor monitor;
    const auto probe = services::system_resource_probe();
    const auto first_wall = Clock::now();
    services::sample_resources(monitor, first_wall, probe);
    ASSERT_NE(row_of(monitor, *id), nullptr) << "the child is in the program's tree";
    EXPECT_NE(row_of(monitor, plat::own_process_id()), nullptr);
    const std::uint64_t first_system = monitor.previous->system_time;
    const std::uint64_t first_cpu = plat::process_usage(*id)->cpu_time;

    // Wait until the child has used a second of processor time.
    ASSERT_TRUE(wait_for([&] {
        auto usage = plat::process_usage(*id);
        return usage && usage->cpu_time >= first_cpu + 10'000'000;
    }));
    const auto second_wall = Clock::now();
    // The monitor's own clock says two seconds passed, however long it took.
    services::sample_resources(monitor, first_wall + std::chrono::seconds(2), probe);
    const std::uint64_t second_cpu = plat::process_usage(*id)->cpu_time;
    const services::ProcessRow* row = row_of(monitor, *id);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->cpu_known);
    EXPECT_EQ(row->name, "sh");
    ASSERT_TRUE(monitor.cpu_known);
    EXPECT_GE(monitor.cpu_share, row->cpu_share);

    // The share is of all processors; how many there are shows in how fast
    // the machine's time grew against the wall clock.
    const double machine_seconds = double(monitor.previous->system_time - first_system) / 1e7;
    const double wall_seconds = std::chrono::duration<double>(second_wall - first_wall).count();
    ASSERT_GT(wall_seconds, 0);
    const double processors = machine_seconds / wall_seconds;
    const double of_one_processor = row->cpu_share / 100.0 * processors;
    // How much of a processor the child got depends on what else the machine
    // runs; the share must match what its own processor time says.
    const double child_rate = double(second_cpu - first_cpu) / 1e7 / wall_seconds;
    EXPECT_GT(of_one_processor, 0.8 * child_rate) << "share " << row->cpu_share << "% of " << processors
                                                  << " processors; the child ran " << child_rate;
    EXPECT_LT(of_one_processor, 1.25 * child_rate);
    EXPECT_GT(of_one_processor, 0.05) << "a busy child shows as busy";
    EXPECT_LE(row->cpu_share, 100.0f);

    child->job.end_job();
    (void)child->process.wait();
}

TEST(ResourceMonitorLinux, a_child_holding_64_mb_shows_at_least_that) {
    constexpr std::uint64_t kHeld = 64ull << 20;
    plat::PipedLaunch launch;
    launch.program = "/usr/bin/perl";
    if (!std::filesystem::exists(launch.program)) GTEST_SKIP() << "no perl to hold the memory";
    launch.args = {"-e", "$| = 1; my $x = 'a' x (64 << 20); print \"held\\n\"; sleep 600;"};
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    child->input.close();
    // The child says so once the memory is written.
    char said[5] = {};
    std::size_t got = 0;
    while (got < 4) {
        auto n = plat::read_stream(child->output, said + got, 4 - got);
        ASSERT_TRUE(n && *n > 0) << "the child ended before it held the memory";
        got += *n;
    }
    ASSERT_EQ(std::string(said, 4), "held");

    services::ResourceMonitor monitor;
    services::sample_resources(monitor, Clock::now());
    const auto perl = std::find_if(monitor.rows.begin(), monitor.rows.end(),
                                   [](const services::ProcessRow& r) { return r.name == "perl"; });
    ASSERT_NE(perl, monitor.rows.end());
    EXPECT_GE(perl->memory, kHeld);
    EXPECT_GE(monitor.memory_in_use, kHeld);
    EXPECT_EQ(monitor.process_count, monitor.rows.size());
    EXPECT_TRUE(std::is_sorted(monitor.rows.begin(), monitor.rows.end(),
                               [](const auto& a, const auto& b) { return a.memory > b.memory; }));
    EXPECT_GT(monitor.machine_memory, kHeld);
    EXPECT_FALSE(monitor.slow_mode);

    child->job.end_job();
    (void)child->process.wait();
}
