// A real program from the project's Procfile: found, started on Start with
// its output in the log, and ended with its whole job on Stop.
#include "space/agents/services.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/core/project_fixture.h"

namespace {

template <typename Done>
bool within_ten_seconds(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool has_line(const std::vector<std::string>& log, const std::string& line) {
    return std::ranges::find(log, line) != log.end();
}

TEST(LinuxServices, AFoundProgramRunsUntilStoppedWithItsOutputInTheLog) {
    ProjectFolder project;
    project.write("Procfile", "web: echo $$ >web.pid; echo ready; echo warming >&2; exec sleep 60\n");
    agents::ProcessList list;
    agents::find_what_runs(list, agents::detect_services(project.dir()), std::nullopt, true, {});
    ASSERT_EQ(list.entries.size(), 1u);
    const std::uint64_t id = list.entries[0].id;

    agents::ServiceRunner runner;
    auto start = [&](agents::ProcessEntry& entry) { return runner.start(entry, project.dir()); };
    ASSERT_FALSE(agents::start_process(list, id, false, start));
    EXPECT_EQ(list.entries[0].state, 1);
    ASSERT_TRUE(within_ten_seconds([&] {
        const auto log = runner.log(id);
        return has_line(log, "ready") && has_line(log, "warming");
    })) << "the log holds both output streams";
    ASSERT_TRUE(within_ten_seconds([&] { return project.read("web.pid").ends_with("\n"); }));
    const pid_t pid = std::stoi(project.read("web.pid"));
    EXPECT_TRUE(runner.running(id));
    EXPECT_EQ(::kill(pid, 0), 0) << "the program runs";
    auto again = runner.start(list.entries[0], project.dir());
    EXPECT_FALSE(again) << "a running entry is not started twice";

    agents::stop_process(list, id, false, [&](agents::ProcessEntry& entry) { runner.stop(entry); });
    EXPECT_EQ(list.entries[0].state, 0);
    EXPECT_FALSE(runner.running(id));
    EXPECT_EQ(runner.log(id).back(), "Stopped");
    EXPECT_NE(::kill(pid, 0), 0) << "Stop ended the program";
}

TEST(LinuxServices, AFolderLinkedOutOfTheProjectStartsNothing) {
    ProjectFolder project;
    std::filesystem::create_directory_symlink(std::filesystem::temp_directory_path(), project.file("out"));
    agents::ProcessEntry entry;
    entry.name = "escape";
    entry.dir = "out";
    entry.cmd = "echo ran";
    agents::ServiceRunner runner;
    auto started = runner.start(entry, project.dir());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "out is outside the project.");
}

}  // namespace
