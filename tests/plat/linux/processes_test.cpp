/*
 * Starts real sleep and sh processes and checks that the process list, the command lines and the
 * process family describe them. Tests launch a child through start_piped, look for it in what plat
 * reports, then end its job and wait for it, so that no sleep runs on into the next test. The
 * sleep times differ from test to test, which makes a command line such as "/bin/sleep 30.25"
 * point to one test's own child. The family tests also cover children started from another thread
 * and children that come and go between two reads.
 */
#include "plat/processes.h"

#include <gtest/gtest.h>

#include "plat/paths.h"
#include "plat/piped.h"

#include <chrono>
#include <optional>
#include <thread>

TEST(ProcessesLinux, a_child_on_null_streams_is_listed_with_its_command_line) {
    plat::PipedLaunch launch;
    launch.program = "/bin/sleep";
    launch.args = {"30.25"};
    launch.null_streams = true;
    auto child = plat::start_piped(launch);
    ASSERT_TRUE(child) << child.error().message;
    // With null streams no pipes are made, so there is nothing to read from the child.
    EXPECT_FALSE(child->output.valid());
    EXPECT_FALSE(child->error.valid());
    bool found = false;
    // The name alone would match any sleep on the system; the command line picks out this one.
    for (const plat::ProcessEntry& process : plat::list_processes())
        if (process.name == "sleep" && plat::process_command_line(process.id) == "/bin/sleep 30.25") found = true;
    EXPECT_TRUE(found);
    child->job.end_job();
    (void)child->process.wait();
    // No process has id 0 in /proc, and that must give no value rather than an empty command line.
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
        // The path is full and the name bare, so the slash makes the whole last part match:
        // "/x/tests" fits "tests" but not "ests". A name cut to the kernel's 15 characters would
        // fail here if the program's name is longer.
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

// The family is read from each thread's list of children: a grandchild of
// a process started by another thread of this program is in it, and a
// process that does not descend from the root is not.
TEST(ProcessesLinux, a_process_family_holds_the_descendants_of_every_thread_and_no_other) {
    const std::uint32_t own = plat::own_process_id();
    std::optional<plat::PipedChild> child;
    std::thread starter([&] {
        plat::PipedLaunch launch;
        launch.program = "/bin/sh";
        // The & makes sleep a process of its own, and wait keeps the shell alive as its parent; if
        // the shell ended, sleep would get another parent.
        launch.args = {"-c", "/bin/sleep 30.75 & wait"};
        launch.null_streams = true;
        if (auto started = plat::start_piped(launch)) child = std::move(*started);
    });
    // Ends the thread that started the shell before the family is read, and makes child safe to
    // read from here.
    starter.join();
    ASSERT_TRUE(child.has_value());
    std::optional<std::uint32_t> shell, grandchild;
    // At most 200 tries 20 ms apart, about 4 s: the shell needs time to fork, and its fork is not
    // named sleep until it has started that program.
    for (int tries = 0; tries < 200 && !grandchild; ++tries) {
        for (const plat::ProcessEntry& process : plat::list_process_family(own)) {
            if (process.name == "sh" && process.parent_id == own) shell = process.id;
            // Needs the shell's id first. Should a list name sleep before the shell, the next try
            // finds it, since shell keeps its value.
            if (process.name == "sleep" && shell && process.parent_id == *shell) grandchild = process.id;
        }
        if (!grandchild) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(grandchild.has_value()) << "the shell's sleep is one of the family";
    const std::vector<plat::ProcessEntry> family = plat::list_process_family(own);
    ASSERT_FALSE(family.empty());
    // The family includes its root, and the root comes first.
    EXPECT_EQ(family.front().id, own);
    for (const plat::ProcessEntry& process : family) EXPECT_NE(process.id, 1u) << "the first process does not descend from this one";
    child->job.end_job();
    (void)child->process.wait();
}

// The program's own children are read from every thread's list only when it
// may have started one since: a child started just after a read is in the
// next one, and a child that ended is gone from it at once.
TEST(ProcessesLinux, the_family_follows_children_started_and_ended_between_two_reads) {
    const std::uint32_t own = plat::own_process_id();
    // True only if the id is listed with this program as its parent; an id listed under another
    // parent gives false.
    auto family_has = [&](std::uint32_t id) {
        for (const plat::ProcessEntry& process : plat::list_process_family(own))
            if (process.id == id) return process.parent_id == own;
        return false;
    };
    (void)plat::list_process_family(own);
    // The read above came before this test's children, so an answer kept from it would lack them.
    plat::PipedLaunch launch;
    launch.program = "/bin/sleep";
    launch.args = {"30.875"};
    launch.null_streams = true;
    auto first = plat::start_piped(launch);
    ASSERT_TRUE(first) << first.error().message;
    const std::uint32_t first_id = static_cast<std::uint32_t>(first->process.native());
    EXPECT_TRUE(family_has(first_id)) << "started after the last read";
    // Both children have the same command line, so they are told apart by id.
    auto second = plat::start_piped(launch);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_TRUE(family_has(static_cast<std::uint32_t>(second->process.native())));
    EXPECT_TRUE(family_has(first_id)) << "still running";

    first->job.end_job();
    (void)first->process.wait();
    // Must follow the wait: an ended child that nobody has waited for stays in /proc as a zombie.
    EXPECT_FALSE(family_has(first_id)) << "ended and waited for";
    // The second child must survive the first one's removal from the list.
    EXPECT_TRUE(family_has(static_cast<std::uint32_t>(second->process.native())));
    second->job.end_job();
    (void)second->process.wait();
}
