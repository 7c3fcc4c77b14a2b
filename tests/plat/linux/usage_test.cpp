#include "plat/usage.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/paths.h"
#include "plat/piped.h"
#include "plat/processes.h"

namespace {

// Now, in 100-nanosecond units since 1601.
std::uint64_t now_since_1601() { return (static_cast<std::uint64_t>(std::time(nullptr)) + 11644473600ull) * 10'000'000ull; }

}  // namespace

TEST(UsageLinux, a_child_started_after_us_and_its_times_are_read) {
    const auto own = plat::process_usage(plat::own_process_id());
    ASSERT_TRUE(own);
    // Started within the last day, as the system's clock tells it (a second of slack for rounding).
    EXPECT_LE(own->creation_time, now_since_1601() + 10'000'000ull);
    EXPECT_GT(own->creation_time + 864'000'000'000ull, now_since_1601());
    EXPECT_GT(own->memory, 0u);
    // Its memory is what the status calls RssAnon: resident, not mapped from files.
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t anon_kb = 0;
    while (std::getline(status, line))
        if (line.starts_with("RssAnon:")) anon_kb = std::stoull(line.substr(8));
    ASSERT_GT(anon_kb, 0u);
    EXPECT_NEAR(static_cast<double>(own->memory), anon_kb * 1024.0, 4.0 * 1024 * 1024);

    plat::PipedLaunch launch;
    launch.program = "/bin/sleep";
    launch.args = {"30.75"};
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    std::optional<std::uint32_t> id;
    for (const plat::ProcessEntry& p : plat::list_processes())
        if (p.parent_id == plat::own_process_id() && p.name == "sleep") id = p.id;
    ASSERT_TRUE(id);
    const auto usage = plat::process_usage(*id);
    ASSERT_TRUE(usage);
    EXPECT_GE(usage->creation_time, own->creation_time);
    child->job.end_job();
    (void)child->process.wait();
    EXPECT_EQ(plat::process_usage(*id), std::nullopt) << "an ended, reaped child has no usage";
}

TEST(UsageLinux, the_machine_s_time_grows_and_its_memory_is_known) {
    const std::uint64_t before = plat::system_cpu_time();
    ASSERT_GT(before, 0u);
    // Reading it keeps this thread busy, which moves the machine's clock on by a tick.
    std::uint64_t after = before;
    while (after == before) after = plat::system_cpu_time();
    EXPECT_GT(after, before);
    EXPECT_GT(plat::physical_memory(), 64ull << 20);
}

TEST(UsageLinux, a_process_whose_name_holds_spaces_and_parentheses_is_read_whole) {
    // The kernel's record puts the name in parentheses before the numbers: a
    // name with ") " in it must not shift them.
    auto folder = plat::make_private_temp_folder("usage-");
    ASSERT_TRUE(folder) << folder.error();
    const std::string odd = *folder + "/x) 1 2 (y";
    std::filesystem::create_symlink("/bin/sleep", odd);
    plat::PipedLaunch launch;
    launch.program = odd;
    launch.args = {"30.125"};
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    std::optional<plat::ProcessEntry> entry;
    for (const plat::ProcessEntry& p : plat::list_processes())
        if (plat::process_command_line(p.id) == odd + " 30.125") entry = p;
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "x) 1 2 (y");
    EXPECT_EQ(entry->parent_id, plat::own_process_id());
    const auto own = plat::process_usage(plat::own_process_id());
    const auto usage = plat::process_usage(entry->id);
    ASSERT_TRUE(own && usage);
    EXPECT_GE(usage->creation_time, own->creation_time);
    EXPECT_LT(usage->creation_time - own->creation_time, 36'000'000'000ull) << "started within the hour";
    EXPECT_GT(usage->memory, 0u);
    child->job.end_job();
    (void)child->process.wait();
    std::filesystem::remove_all(*folder);
}

TEST(UsageLinux, cpu_time_is_read_finer_than_the_clock_tick) {
    // The record's counts step 10 ms at a time: a process that spends 2 ms
    // would read 0 or a whole tick. Its CPU-time clock reads the 2 ms.
    const auto before = plat::process_usage(plat::own_process_id());
    ASSERT_TRUE(before);
    timespec start{}, now{};
    ASSERT_EQ(::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start), 0);
    auto spent_ns = [&] { return (now.tv_sec - start.tv_sec) * 1'000'000'000ll + (now.tv_nsec - start.tv_nsec); };
    do ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    while (spent_ns() < 2'000'000);
    const auto after = plat::process_usage(plat::own_process_id());
    ASSERT_TRUE(after);
    const std::uint64_t grown = after->cpu_time - before->cpu_time;  // 100-ns units
    EXPECT_GE(grown, 20'000u) << "the 2 ms spent are read";
    EXPECT_LT(grown, 100'000u) << "read to less than a tick of 10 ms";
}
