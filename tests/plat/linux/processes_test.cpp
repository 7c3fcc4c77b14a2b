#include "plat/processes.h"

#include <gtest/gtest.h>

#include "plat/paths.h"
#include "plat/piped.h"

TEST(ProcessesLinux, a_child_on_null_streams_is_listed_with_its_command_line) {
    plat::PipedLaunch launch;
    launch.program = "/bin/sleep";
    launch.args = {"30.25"};
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    EXPECT_FALSE(child->output.valid());
    EXPECT_FALSE(child->error.valid());
    bool found = false;
    for (const plat::ProcessEntry& process : plat::list_processes())
        if (process.name == "sleep" && plat::process_command_line(process.id) == "/bin/sleep 30.25") found = true;
    EXPECT_TRUE(found);
    child->job.end_job();
    (void)child->process.wait();
    EXPECT_EQ(plat::process_command_line(0), std::nullopt);
}

TEST(ProcessesLinux, the_list_holds_this_program_and_names_a_child_s_parent) {
    const std::uint32_t own = plat::own_process_id();
    plat::PipedLaunch launch;
    launch.program = "/bin/sleep";
    launch.args = {"30.5"};
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    bool self = false, child_seen = false;
    for (const plat::ProcessEntry& process : plat::list_processes()) {
        if (process.id == own) self = plat::program_path().ends_with("/" + process.name);
        if (process.name == "sleep" && process.parent_id == own &&
            plat::process_command_line(process.id) == "/bin/sleep 30.5")
            child_seen = true;
    }
    EXPECT_TRUE(self);
    EXPECT_TRUE(child_seen);
    child->job.end_job();
    (void)child->process.wait();
}
